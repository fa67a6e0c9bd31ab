/*
 * Lays out a data source's items as a wrapping grid on QListView, with ImageBrowserModel counting
 * the rows and ImageBrowserCell drawing them. Images are read when a cell first paints and are
 * cached by identifier until reloadData. User selections pass through selectionCommand and then
 * selectionDidChange, which reports them to the delegate; the program's own changes raise
 * m_settingSelection to stay silent. m_lastSelection links both paths: it is what a new selection
 * is compared with and what is restored when an empty one is not allowed.
 */
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"

#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserCell.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDataSource.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDelegate.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserItem.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserModel.h"

#include <QHelpEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

ImageBrowserView::ImageBrowserView(QWidget* parent) : QListView(parent)
{
    m_model = new ImageBrowserModel(this);
    m_cell = new ImageBrowserCell(this);
    setModel(m_model);
    setItemDelegate(m_cell);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // Lets Qt take one sizeHint for all rows, which holds because the hint depends on the
    // browser's cell size and spacing and not on the row.
    setUniformItemSizes(true);
    setSelectionRectVisible(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    viewport()->setAutoFillBackground(false);
    // setModel creates the selection model, so this connection has to come after it; a later
    // setModel would leave it on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImageBrowserView::selectionDidChange);
    applyGeometry();
}

ImageBrowserView::~ImageBrowserView() = default;

void ImageBrowserView::setDataSource(ImageBrowserDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void ImageBrowserView::reloadData()
{
    // An identifier may stand for a changed file after a reload, so cached pictures go too,
    // including the null ones of failed reads.
    m_images.clear();
    m_lastSelection.clear();
    // Held up during the reset so that a selection change it causes is not reported to the
    // delegate.
    ++m_settingSelection;
    m_model->reload();
    --m_settingSelection;
    applyGeometry();
}

void ImageBrowserView::setCellSize(const QSizeF& size)
{
    m_cellSize = size;
    applyGeometry();
}

void ImageBrowserView::setIntercellSpacing(const QSizeF& spacing)
{
    m_intercellSpacing = spacing;
    applyGeometry();
}

void ImageBrowserView::setCellsStyleMask(int mask)
{
    m_cellsStyleMask = mask;
    viewport()->update();
}

void ImageBrowserView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    setSelectionMode(allows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ImageBrowserView::setBackgroundColor(const ThemeColor& color)
{
    m_backgroundColor = color;
    viewport()->update();
}

void ImageBrowserView::setSelectionColor(const QColor& color)
{
    m_selectionColor = color;
    viewport()->update();
}

void ImageBrowserView::setTitleAttributes(const TitleAttributes& attributes)
{
    m_titleAttributes = attributes;
    viewport()->update();
}

void ImageBrowserView::setHighlightedTitleAttributes(const TitleAttributes& attributes)
{
    m_highlightedTitleAttributes = attributes;
    viewport()->update();
}

// Each item takes its cell and the spacing around it, so neighbouring cells stand one spacing
// apart and the grown container and selection frames stay inside the item.
void ImageBrowserView::applyGeometry()
{
    // sizeHint already includes the intercell spacing; Qt's own spacing would add to it.
    setSpacing(0);
    doItemsLayout();
    viewport()->update();
}

int64_t ImageBrowserView::numberOfItems() const
{
    return m_model->count();
}

const ImageBrowserItem* ImageBrowserView::itemAtIndex(int64_t index) const
{
    // The bound is the count of the last reload, not what the data source would answer now.
    if (!m_dataSource || index < 0 || index >= m_model->count()) {
        return nullptr;
    }
    return m_dataSource->imageBrowserItemAtIndex(const_cast<ImageBrowserView*>(this), index);
}

QImage ImageBrowserView::imageAtIndex(int64_t index) const
{
    const ImageBrowserItem* item = itemAtIndex(index);
    if (!item) {
        return {};
    }
    const QString uid = item->imageUID();
    auto found = m_images.constFind(uid);
    if (found != m_images.constEnd()) {
        return *found;
    }
    QImageReader reader(item->imageRepresentation());
    // Applies the orientation stored in the file, so a photo taken sideways is shown upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A failed read is stored as a null image as well, so an unreadable file is not tried again at
    // every paint.
    m_images.insert(uid, image);
    return image;
}

QList<int64_t> ImageBrowserView::selectionIndexes() const
{
    QList<int64_t> indexes;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        indexes << index.row();
    }
    // Qt gives the selected indexes in no set order; sorting makes the list comparison in
    // selectionDidChange meaningful.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void ImageBrowserView::setSelectionIndexes(const QList<int64_t>& indexes, bool byExtendingSelection)
{
    QItemSelection selection;
    for (int64_t row : indexes) {
        // Rows out of range are skipped before the single-selection stop: with five items, 7, 2, 3
        // selects row 2 alone.
        if (row >= 0 && row < m_model->count()) {
            const QModelIndex index = m_model->index(int(row));
            selection.select(index, index);
            if (!m_allowsMultipleSelection) {
                break;
            }
        }
    }
    ++m_settingSelection;
    const bool extend = byExtendingSelection && m_allowsMultipleSelection;
    // Without extending, a list that leaves no valid row clears the selection, even where the user
    // may not empty it, since the raised counter holds selectionDidChange back.
    selectionModel()->select(selection, extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        // NoUpdate moves the keyboard's starting point without touching the selection just made.
        selectionModel()->setCurrentIndex(selection.indexes().constFirst(), QItemSelectionModel::NoUpdate);
        scrollTo(selection.indexes().constFirst());
    }
    --m_settingSelection;
    m_lastSelection = selectionIndexes();
}

QRect ImageBrowserView::itemFrameAtIndex(int64_t index) const
{
    if (index < 0 || index >= m_model->count()) {
        return {};
    }
    // In viewport coordinates, so the answer changes as the view scrolls.
    const QRect item = visualRect(m_model->index(int(index)));
    if (item.isEmpty()) {
        return {};
    }
    const QRectF cell = ImageBrowserCell::cellFrameInItem(QSizeF(item.size()), m_cellSize);
    // Symmetric inside the item, so the unflipped frame is also the flipped one.
    return cell.translated(item.topLeft()).toAlignedRect();
}

int64_t ImageBrowserView::indexOfItemAtPoint(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    // indexAt also hits the spacing that belongs to an item. With an item of 120 × 100 and a cell
    // of 100 × 80, a point at 5, 50 inside the item is beside the cell and gives -1.
    if (!index.isValid() || !itemFrameAtIndex(index.row()).contains(point)) {
        return -1;
    }
    return index.row();
}

void ImageBrowserView::removeAllToolTips()
{
    m_toolTips.clear();
}

void ImageBrowserView::addToolTipForItem(int64_t index, const QString& text)
{
    // Tips are kept by row, and a second one for the same row replaces the first.
    if (index >= 0 && index < m_model->count()) {
        m_toolTips.insert(index, text);
    }
}

QString ImageBrowserView::toolTipAtPoint(const QPoint& point) const
{
    const int64_t index = indexOfItemAtPoint(point);
    // Beside the cells the index is -1, a key addToolTipForItem refuses, so the lookup yields an
    // empty string.
    return m_toolTips.value(index);
}

bool ImageBrowserView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAtPoint(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The rectangle makes Qt hide the tip once the mouse leaves this cell.
            QToolTip::showText(help->globalPos(), text, viewport(), itemFrameAtIndex(indexOfItemAtPoint(help->pos())));
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void ImageBrowserView::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport; two at once are not allowed.
        QPainter painter(viewport());
        // This colour lies under the theme's fill and shows as far as that fill is translucent.
        if (!m_backgroundColor.isNull()) {
            painter.fillRect(viewport()->rect(), m_backgroundColor.color());
        }
        // The background layer, made anew at each paint so it follows the theme.
        painter.fillRect(viewport()->rect(), ThemeColor::popWinBackgroundColor().color());
    }
    QListView::paintEvent(event);
}

void ImageBrowserView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first, so its handling of the click is done when the delegate is told.
    QListView::mouseDoubleClickEvent(event);
    const int64_t index = indexOfItemAtPoint(event->position().toPoint());
    if (index >= 0 && m_delegate) {
        m_delegate->imageBrowserCellWasDoubleClickedAtIndex(this, index);
    }
}

QItemSelectionModel::SelectionFlags ImageBrowserView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // With nothing selected yet the flags pass unchanged, or no first selection could be made.
    if (m_allowsEmptySelection || !selectionModel()->hasSelection()) {
        return flags;
    }
    if (!index.isValid()) {
        return QItemSelectionModel::NoUpdate;
    }
    // Toggling the sole selected cell, as a Ctrl-click does, would empty the selection. With two
    // selected it passes and leaves one.
    if ((flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) &&
        selectionModel()->selectedIndexes().size() == 1 && selectionModel()->isSelected(index)) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

void ImageBrowserView::selectionDidChange(const QItemSelection&, const QItemSelection&)
{
    if (m_settingSelection > 0) {
        return;
    }
    // Catches what selectionCommand did not stop. The restore runs with the counter raised, so it
    // neither re-enters this branch nor reaches the delegate. After a reload m_lastSelection is
    // empty and there is nothing to restore.
    if (!m_allowsEmptySelection && !selectionModel()->hasSelection() && !m_lastSelection.isEmpty()) {
        // Whatever emptied it (a click beside the cells, a key), the last selection comes back.
        setSelectionIndexes(m_lastSelection);
        return;
    }
    const QList<int64_t> now = selectionIndexes();
    if (now == m_lastSelection) {
        return;
    }
    // Stored before the call, so a delegate that changes the selection or reloads from its
    // callback does not have its result overwritten.
    m_lastSelection = now;
    if (m_delegate) {
        m_delegate->imageBrowserSelectionDidChange(this);
    }
}
