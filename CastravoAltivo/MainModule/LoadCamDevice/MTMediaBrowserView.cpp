/*
 * Shows a long sectioned list with few widgets. `jisuanRect` asks the data source and delegate for
 * counts and sizes and stores a frame per path; `updataCells` compares the paths in the visible
 * rectangle with the last list, takes out the views that left and asks for those that came in.
 * Scrolling runs the second step alone, while `reloadData` empties everything and runs both. Views
 * travel between `m_viewsInVisibleRows` and the pools in `m_reuseableViews`, and a check box or
 * play button event is turned back into a path by searching the shown views.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserView.h"

#include "MainModule/LoadCamDevice/MTMediaBrowserHeaderView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserLayout.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewCell.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewDataSource.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewDelegate.h"
#include "MainModule/LoadCamDevice/MTScrollView.h"

#include <QLoggingCategory>
#include <QScrollBar>

Q_LOGGING_CATEGORY(lcMediaBrowser, "castravo.camera.grid")

namespace {

QString pathText(MTMediaBrowserIndexPath path)
{
    return path.isSection() ? QStringLiteral("[%1]").arg(path.section)
                            : QStringLiteral("[%1, %2]").arg(path.section).arg(path.item);
}

} // namespace

MTMediaBrowserView::MTMediaBrowserView(QWidget* parent) : QWidget(parent) {}

MTMediaBrowserView::~MTMediaBrowserView() = default;

void MTMediaBrowserView::observeBoundsOf(MTScrollView* scrollView)
{
    // Without this, the earlier scroll view would go on driving the grid along with the new one.
    if (m_scrollView) {
        disconnect(m_scrollView, nullptr, this, nullptr);
    }
    m_scrollView = scrollView;
    if (scrollView) {
        connect(scrollView, &MTScrollView::contentBoundsChanged, this, &MTMediaBrowserView::viewBoundsChanged);
    }
}

void MTMediaBrowserView::viewBoundsChanged()
{
    // `jisuanRect` resizes the grid and moves the scroll bar itself, and the signals from that
    // would arrive while the frames are half stored. Its callers run `updataCells` afterwards.
    if (!m_layingOut) {
        updataCells();
    }
}

void MTMediaBrowserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewWillDraw();
}

void MTMediaBrowserView::viewWillDraw()
{
    // The flag starts true and `jisuanRect` clears it, so the first show lays out unless
    // `reloadData` has already done so. Later shows keep the views and the scroll position.
    if (m_needReload) {
        jisuanRect();
        updataCells();
    }
}

void MTMediaBrowserView::reloadData()
{
    resetData();
    jisuanRect();
    updataCells();
}

// Leaves the grid as if nothing had been laid out. The pointers are QPointers, so a view destroyed
// elsewhere reads as null and its delete does nothing; the same holds for a cell that is met a
// second time in a pool.
void MTMediaBrowserView::resetData()
{
    for (const QPointer<QWidget>& view : std::as_const(m_viewsInVisibleRows)) {
        delete view.data();
    }
    m_viewsInVisibleRows.clear();
    for (const auto& pool : std::as_const(m_reuseableViews)) {
        for (const QPointer<MTMediaBrowserViewCell>& cell : pool) {
            delete cell.data();
        }
    }
    m_reuseableViews.clear();
    m_visibleIndexPaths.clear();
    // Tells "not computed yet" from "computed and empty", so the next `updataCells` does its work
    // even if the new list equals the cleared one.
    m_hasVisibleList = false;
    m_rectForRows.clear();
    m_layoutOrder.clear();
}

qreal MTMediaBrowserView::heightForSection(int section)
{
    if (m_delegate && m_delegate->respondsToHeightForSection()) {
        return m_delegate->mediaBrowserHeightForSectionAtSection(this, section);
    }
    return kDefaultSectionHeight;
}

qreal MTMediaBrowserView::heightForRowAtIndexPath(MTMediaBrowserIndexPath path)
{
    if (m_delegate && m_delegate->respondsToHeightForRow()) {
        return m_delegate->mediaBrowserHeightForRowAtIndexPath(this, path);
    }
    return kDefaultRowHeight;
}

// Callers must follow this with `updataCells`, since it changes frames and size but creates no
// view. With no data source the frames stay empty and the grid keeps its size, and because the
// flag is cleared anyway, a data source set later needs `reloadData`.
void MTMediaBrowserView::jisuanRect()
{
    m_needReload = false;
    m_rectForRows.clear();
    m_layoutOrder.clear();
    if (!m_dataSource) {
        return;
    }
    const int sectionCount = m_dataSource->numberOfSectionsInMediaBrowser(this);
    const QSizeF itemSize = m_dataSource->sizeForRowItemInMediaBrowser(this);
    QList<MTMediaBrowserLayout::Section> sections;
    for (int s = 0; s < sectionCount; ++s) {
        sections.append({heightForSection(s), m_dataSource->mediaBrowserNumberOfRowsInSection(this, s)});
    }
    // A grid without a scroll area around it lays out from a height of zero.
    const QSizeF visibleSize = QSizeF(superviewSize());
    // The grid's present width is an input here, so whoever wants another width has to resize the
    // grid before the layout runs.
    const MTMediaBrowserLayout::Result result = MTMediaBrowserLayout::layout(sections, itemSize, width(), visibleSize);
    m_layingOut = true;
    resize(result.gridSize.toSize());
    for (const MTMediaBrowserLayout::Frame& frame : result.flippedFrames()) {
        const MTMediaBrowserIndexPath path{frame.section, frame.item};
        m_rectForRows.insert(path, frame.rect);
        m_layoutOrder.append(path);
    }
    // A new layout starts at the top. This stays inside the `m_layingOut` span because moving the
    // bar reports a bounds change too.
    if (m_scrollView) {
        m_scrollView->verticalScrollBar()->setValue(0);
    }
    m_layingOut = false;
}

QSize MTMediaBrowserView::superviewSize() const
{
    // The scroll view's own size holds while it is hidden, when its viewport is not laid out yet.
    if (m_scrollView) {
        return m_scrollView->maximumViewportSize();
    }
    return parentWidget() ? parentWidget()->size() : QSize(0, 0);
}

QRect MTMediaBrowserView::visibleRect() const
{
    if (!parentWidget()) {
        return rect();
    }
    // The grid's position in its parent turns negative as it scrolls: scrolled down by 300 it sits
    // at y = -300, so the visible part begins at y = 300. The intersection cuts off what lies
    // beyond the grid's edges.
    return QRect(-pos(), superviewSize()) & rect();
}

// Walks the layout order and not the hash, whose order is arbitrary, so that two results can be
// compared with == in `updataCells`. Frames that merely touch the area, or have no width or
// height, do not count. The cost grows with the number of entries in the whole grid.
QList<MTMediaBrowserIndexPath> MTMediaBrowserView::indexPathsForRowsInRect(const QRectF& area) const
{
    QList<MTMediaBrowserIndexPath> paths;
    for (const MTMediaBrowserIndexPath& path : m_layoutOrder) {
        if (m_rectForRows.value(path).intersects(area)) {
            paths.append(path);
        }
    }
    return paths;
}

void MTMediaBrowserView::updataCells()
{
    const QList<MTMediaBrowserIndexPath> visible = indexPathsForRowsInRect(visibleRect());
    // A scroll step that leaves the same entries visible ends here, before any view is touched.
    if (m_hasVisibleList && visible == m_visibleIndexPaths) {
        if (!m_viewsNeedUpdate) {
            return;
        }
    } else {
        // Has to be stored before the loops below, because `reloadRowAtIndexPath` ignores a path
        // that is not in this list.
        m_visibleIndexPaths = visible;
        m_hasVisibleList = true;
        m_viewsNeedUpdate = true;
    }
    m_viewsNeedUpdate = false;
    // A copy of the keys, since taking a view out erases its entry from the hash.
    const QList<MTMediaBrowserIndexPath> shown = m_viewsInVisibleRows.keys();
    // Leaving views go first so that their cells are in the pools when the next loop asks for new
    // ones. When one line of four scrolls out and another comes in, the four cells can move over
    // without a new one being made.
    for (const MTMediaBrowserIndexPath& path : shown) {
        if (!m_visibleIndexPaths.contains(path)) {
            removeCachedViewAtIndexPath(path);
        }
    }
    for (const MTMediaBrowserIndexPath& path : std::as_const(m_visibleIndexPaths)) {
        // An empty place counts as present, so the data source is not asked for it again on each
        // scroll step.
        if (m_viewsInVisibleRows.contains(path)) {
            continue;
        }
        if (path.isSection()) {
            reloadSectionHeaderAtSection(path.section);
        } else {
            reloadRowAtIndexPath(path);
        }
    }
}

// Replaces views but leaves the frames alone: if the number of items or a height has changed,
// `reloadData` is needed. The header is checked for visibility here because its reload does not
// check; the rows do so themselves.
void MTMediaBrowserView::reloadSection(int section)
{
    if (m_visibleIndexPaths.contains(MTMediaBrowserIndexPath::forSection(section))) {
        reloadSectionHeaderAtSection(section);
    }
    const int items = m_dataSource ? m_dataSource->mediaBrowserNumberOfRowsInSection(this, section) : 0;
    for (int item = 0; item < items; ++item) {
        reloadRowAtIndexPath(MTMediaBrowserIndexPath::forItem(section, item));
    }
}

void MTMediaBrowserView::reloadSections(const QList<int>& sections)
{
    for (int section : sections) {
        reloadSection(section);
    }
}

void MTMediaBrowserView::reloadRowAtIndexPath(MTMediaBrowserIndexPath path)
{
    qCDebug(lcMediaBrowser) << "reloadRowAtIndexPath" << pathText(path);
    // An entry out of sight needs no work, because its cell is filled from the data source when it
    // scrolls in.
    if (!m_visibleIndexPaths.contains(path)) {
        return;
    }
    // The old cell goes to its pool before the data source is asked. As dequeuing takes the last
    // one pooled, a reload usually fills the same widget again.
    removeCachedViewAtIndexPath(path);
    if (path.isSection()) {
        return;
    }
    if (m_dataSource && m_dataSource->respondsToCellForRow()) {
        addView(m_dataSource->mediaBrowserCellForRowAtIndexPath(this, path), path);
    } else {
        qCDebug(lcMediaBrowser, "delegate not impl mediaBrowser:viewForRowAtIndexPath:");
        // Records an empty place, which keeps `updataCells` from asking for this path until it has
        // scrolled out and back.
        addView(nullptr, path);
    }
}

void MTMediaBrowserView::reloadRowsAtIndexPaths(const QList<MTMediaBrowserIndexPath>& paths)
{
    for (const MTMediaBrowserIndexPath& path : paths) {
        reloadRowAtIndexPath(path);
    }
}

// Makes the header anew and does not look at visibility, so callers pass a section whose header is
// in view. A header from the delegate becomes the grid's child in `addView` and is deleted when it
// leaves; a null one gives an empty place.
void MTMediaBrowserView::reloadSectionHeaderAtSection(int section)
{
    const MTMediaBrowserIndexPath path = MTMediaBrowserIndexPath::forSection(section);
    removeCachedViewAtIndexPath(path);
    QWidget* header = nullptr;
    if (m_delegate && m_delegate->respondsToViewForHeader()) {
        header = m_delegate->mediaBrowserViewForHeaderInSection(this, section);
    } else {
        qCDebug(lcMediaBrowser, "delegate not impl mediaBrowser:viewForHeaderInSection:  use the default HeaderView");
        auto* defaultHeader = new MTMediaBrowserHeaderView(this);
        defaultHeader->setTitle(m_dataSource && m_dataSource->respondsToTitleForHeader()
                                    ? m_dataSource->mediaBrowserTitleForHeaderInSection(this, section)
                                    : QStringLiteral("section : %1").arg(section));
        header = defaultHeader;
    }
    addView(header, path);
}

// The cell leaves its pool in `addView`, not here. Two calls with no `addView` between them
// therefore return the same cell, so a data source must return each cell before it dequeues
// another.
MTMediaBrowserViewCell* MTMediaBrowserView::dequeueReuseableCellWithIdentify(const QString& identifier)
{
    auto pool = m_reuseableViews.find(identifier);
    if (pool == m_reuseableViews.end()) {
        return nullptr;
    }
    // Cells destroyed elsewhere have turned into null pointers and are dropped before the last one
    // is picked.
    pool->removeAll(nullptr);
    if (pool->isEmpty()) {
        return nullptr;
    }
    MTMediaBrowserViewCell* cell = pool->last();
    cell->reset();
    return cell;
}

void MTMediaBrowserView::addCellToReuseable(QWidget* view)
{
    auto* cell = qobject_cast<MTMediaBrowserViewCell*>(view);
    if (!cell) {
        qCDebug(lcMediaBrowser, "Not a MTMediaBrowserViewCell");
        return;
    }
    // A cell without an identifier could not be asked for by name, so it is not pooled; `takeOut`
    // deletes such a cell.
    if (cell->reuseableIdentify().isEmpty()) {
        return;
    }
    auto& pool = m_reuseableViews[cell->reuseableIdentify()];
    if (!pool.contains(cell)) {
        pool.append(cell);
    }
}

void MTMediaBrowserView::removeCellFromReuseable(QWidget* view)
{
    auto* cell = qobject_cast<MTMediaBrowserViewCell*>(view);
    if (!cell) {
        qCDebug(lcMediaBrowser, "Not a MTMediaBrowserViewCell");
        return;
    }
    // The pool is found by the cell's current identifier, so that must not change while the cell
    // is pooled, or it would stay behind in the old pool.
    auto pool = m_reuseableViews.find(cell->reuseableIdentify());
    if (pool != m_reuseableViews.end()) {
        pool->removeAll(cell);
    }
}

// The path must have no view by now: the insert at the end replaces the entry without hiding or
// deleting a former view, which is why the reload methods take it out first.
void MTMediaBrowserView::addView(QWidget* view, MTMediaBrowserIndexPath path)
{
    if (view) {
        view->setGeometry(m_rectForRows.value(path).toRect());
        // The thumbnail cell is tested first because it is also a `MTMediaBrowserViewCell`, and
        // its check box and play button report through a delegate of their own.
        if (auto* item = qobject_cast<MTMediaBrowserItemView*>(view)) {
            item->setItemDelegate(this);
        } else if (auto* cell = qobject_cast<MTMediaBrowserViewCell*>(view)) {
            cell->setDelegate(this);
        }
        if (qobject_cast<MTMediaBrowserViewCell*>(view)) {
            // Completes the dequeue: from here on the cell belongs to this path and cannot be
            // handed out for another.
            removeCellFromReuseable(view);
        }
        if (view->parentWidget() != this) {
            view->setParent(this);
        }
        // Needed for a pooled cell, which `takeOut` has hidden, and after `setParent`, which hides
        // a widget as well.
        view->show();
    }
    m_viewsInVisibleRows.insert(path, view);
}

void MTMediaBrowserView::takeOut(QWidget* view)
{
    view->hide();
    auto* cell = qobject_cast<MTMediaBrowserViewCell*>(view);
    if (cell && !cell->reuseableIdentify().isEmpty()) {
        addCellToReuseable(cell);
        return;
    }
    if (!cell) {
        // Headers are made anew when they come back.
        qCDebug(lcMediaBrowser, "Not a MTMediaBrowserViewCell");
    }
    delete view;
}

void MTMediaBrowserView::removeCachedViewAtIndexPath(MTMediaBrowserIndexPath path)
{
    const auto found = m_viewsInVisibleRows.find(path);
    if (found == m_viewsInVisibleRows.end()) {
        return;
    }
    // Copied before the erase, which makes the iterator invalid. For an empty place the copy is
    // null and removing the entry is all there is to do.
    QPointer<QWidget> view = *found;
    m_viewsInVisibleRows.erase(found);
    if (view) {
        takeOut(view);
    }
}

void MTMediaBrowserView::removeCachedViewForIndexPaths(const QList<MTMediaBrowserIndexPath>& paths)
{
    for (const MTMediaBrowserIndexPath& path : paths) {
        removeCachedViewAtIndexPath(path);
    }
}

// `m_visibleIndexPaths` stays as it was, so `updataCells` brings views back when the visible list
// next changes; until then single rows can be reloaded by path.
void MTMediaBrowserView::removeAllVisibleViews()
{
    removeCachedViewForIndexPaths(m_viewsInVisibleRows.keys());
}

QWidget* MTMediaBrowserView::viewAtIndexPath(MTMediaBrowserIndexPath path) const
{
    return m_viewsInVisibleRows.value(path);
}

std::optional<MTMediaBrowserIndexPath> MTMediaBrowserView::indexPathForCell(const QWidget* cell) const
{
    // Empty places are stored as null, so a null cell would otherwise match the first of them.
    if (!cell) {
        return std::nullopt;
    }
    for (auto it = m_viewsInVisibleRows.cbegin(); it != m_viewsInVisibleRows.cend(); ++it) {
        if (it.value() == cell) {
            return it.key();
        }
    }
    return std::nullopt;
}

QRectF MTMediaBrowserView::frameForRowAtIndexPath(MTMediaBrowserIndexPath path) const
{
    return m_rectForRows.value(path);
}

QRectF MTMediaBrowserView::frameForSectionAtIndex(int section) const
{
    return m_rectForRows.value(MTMediaBrowserIndexPath::forSection(section));
}

void MTMediaBrowserView::mediaBrowserViewCellDidChangedCheckboxState(MTMediaBrowserItemView* cell, bool checked)
{
    if (!m_delegate || !m_delegate->respondsToDidSelectedRow()) {
        return;
    }
    // A cell that is pooled, or still being filled by the data source, has no path. A state change
    // reported at that time ends here and is not taken for the user's choice.
    const auto path = indexPathForCell(cell);
    if (!path) {
        return;
    }
    if (checked) {
        m_delegate->mediaBrowserDidSelectedRowAtIndexPath(this, *path);
    } else {
        m_delegate->mediaBrowserDidDiselectedRowAtIndexPath(this, *path);
    }
}

void MTMediaBrowserView::mediaBrowserViewCellDidClickedPlayButton(MTMediaBrowserItemView* cell)
{
    const auto path = indexPathForCell(cell);
    if (m_delegate && path) {
        m_delegate->mediaBrowserDidClickedRowAtIndexPath(this, *path);
    }
}

void MTMediaBrowserView::mediaBrowserViewCellDidSelected(MTMediaBrowserViewCell*) {}
