/*
 * Feeds the clip grid from a table of media items keyed by day, one section per day with the
 * newest first. A section number is an index into `m_sortedKeys`, which is the bridge between the
 * grid's paths and the table. Ticks live in the items' `checked` flags, and `m_notSelectedItems`
 * lists the cleared ones so that the moment when everything is ticked is seen without a search.
 * The grid calls back for cells and user actions, and the controller passes the results on to its
 * own delegate.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserViewController.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewControllerDelegate.h"
#include "MainModule/LoadCamDevice/MTScrollView.h"
#include "Questrel/IM_MediaItem.h"

#include <QCheckBox>
#include <QDate>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

MTMediaBrowserViewController::MTMediaBrowserViewController(QObject* parent) : QObject(parent)
{
    m_scrollView = new MTScrollView;
    m_scrollView->resize(782, 400);
    // The grid and its scroll view share the light ground.
    QPalette palette = m_scrollView->palette();
    palette.setColor(QPalette::Window, QColor(248, 248, 248));
    m_scrollView->setPalette(palette);
    m_scrollView->viewport()->setBackgroundRole(QPalette::Window);
    m_scrollView->viewport()->setAutoFillBackground(true);
    m_mediaBrowserView = new MTMediaBrowserView;
    m_mediaBrowserView->setDataSource(this);
    m_mediaBrowserView->setDelegate(this);
    // Hands the grid over to the scroll view, which deletes it together with itself.
    m_scrollView->setWidget(m_mediaBrowserView);
    m_mediaBrowserView->observeBoundsOf(m_scrollView);
}

MTMediaBrowserViewController::~MTMediaBrowserViewController()
{
    if (m_scrollView) {
        // Cuts the grid's pointers to this object before the widgets are destroyed, so they cannot
        // call into a controller that is going away.
        m_mediaBrowserView->setDataSource(nullptr);
        m_mediaBrowserView->setDelegate(nullptr);
    }
    delete m_scrollView;
}

MTScrollView* MTMediaBrowserViewController::view() const
{
    return m_scrollView;
}

// Leaves room for the vertical scroll bar whether or not it shows: 782 wide with a bar of 16 gives
// 766. It has to run before each reload, because the layout reads the grid's width and gives a
// grid with short content the width of the visible area.
void MTMediaBrowserViewController::fitGridWidth()
{
    const int scroller = m_scrollView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollView);
    m_mediaBrowserView->resize(std::max(0, m_scrollView->width() - scroller), m_mediaBrowserView->height());
}

void MTMediaBrowserViewController::changedDataSource(const std::shared_ptr<MTMediaDayTable>& table)
{
    // Compares the pointer and not the contents, so a table changed in place is not shown again by
    // passing it once more.
    if (table == m_sourceDict) {
        return;
    }
    m_sourceDict = table;
    m_sortedKeys = table ? table->keys() : QStringList();
    // Compares dates, newest first. A key that does not parse gives an invalid date, which sorts
    // after the valid ones, and the stable sort keeps such keys in the order they came.
    std::stable_sort(m_sortedKeys.begin(), m_sortedKeys.end(), [](const QString& a, const QString& b) {
        return QDate::fromString(a, kDayFormat) > QDate::fromString(b, kDayFormat);
    });
    // Select All acts on what is shown, so the cleared boxes are those of this table.
    m_notSelectedItems.clear();
    // A null table has left no keys, so `table` is not dereferenced here. The lists themselves
    // must hold no null items.
    for (const QString& key : std::as_const(m_sortedKeys)) {
        for (const auto& item : table->value(key)) {
            if (!item->checked) {
                m_notSelectedItems.append(item);
            }
        }
    }
    fitGridWidth();
    m_mediaBrowserView->reloadData();
}

// Gives null for a header's path, whose item is -1, and for a path outside the table, which lets
// callers pass on what the grid reports without checking it first.
std::shared_ptr<MTMediaItem> MTMediaBrowserViewController::itemAt(MTMediaBrowserIndexPath path) const
{
    if (!m_sourceDict || path.section < 0 || path.section >= m_sortedKeys.size()) {
        return nullptr;
    }
    const auto items = m_sourceDict->value(m_sortedKeys.at(path.section));
    return path.item >= 0 && path.item < items.size() ? items.at(path.item) : nullptr;
}

// Follows the order on screen, section by section, and not the order in which the items were
// ticked.
QList<std::shared_ptr<IM_MediaItem>> MTMediaBrowserViewController::getSelectedItems() const
{
    QList<std::shared_ptr<IM_MediaItem>> selected;
    for (const QString& key : m_sortedKeys) {
        for (const auto& item : m_sourceDict->value(key)) {
            if (item->checked) {
                selected.append(item->mediaItem);
            }
        }
    }
    return selected;
}

void MTMediaBrowserViewController::selectAllVideos()
{
    // Empties the member before any row is reloaded and walks a separate copy. The delegate is not
    // called from here; `allVideoDidSelected` comes from the user's own ticks.
    const auto cleared = std::exchange(m_notSelectedItems, {});
    for (const auto& item : cleared) {
        item->checked = true;
        // The flag is set even when the item has no path, and the grid skips rows out of sight;
        // these take their tick from the flag when they are shown.
        if (const auto path = indexPathForItem(item.get())) {
            updateRowAtIndexPath(*path);
        }
    }
}

void MTMediaBrowserViewController::unSelectAllVideos()
{
    for (int s = 0; s < m_sortedKeys.size(); ++s) {
        const auto items = m_sourceDict->value(m_sortedKeys.at(s));
        for (int i = 0; i < items.size(); ++i) {
            items.at(i)->checked = false;
            // Items already cleared are in the list, and each must stay there once.
            if (!m_notSelectedItems.contains(items.at(i))) {
                m_notSelectedItems.append(items.at(i));
            }
            updateRowAtIndexPath(MTMediaBrowserIndexPath::forItem(s, i));
        }
    }
}

void MTMediaBrowserViewController::updateRowAtIndexPath(MTMediaBrowserIndexPath path)
{
    m_mediaBrowserView->reloadRowAtIndexPath(path);
}

// Searches by pointer through the whole table, so two items with equal contents are still told
// apart.
std::optional<MTMediaBrowserIndexPath> MTMediaBrowserViewController::indexPathForItem(const MTMediaItem* item) const
{
    for (int s = 0; s < m_sortedKeys.size(); ++s) {
        const auto items = m_sourceDict->value(m_sortedKeys.at(s));
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).get() == item) {
                return MTMediaBrowserIndexPath::forItem(s, i);
            }
        }
    }
    return std::nullopt;
}

int MTMediaBrowserViewController::numberOfSectionsInMediaBrowser(MTMediaBrowserView*)
{
    return static_cast<int>(m_sortedKeys.size());
}

int MTMediaBrowserViewController::mediaBrowserNumberOfRowsInSection(MTMediaBrowserView*, int section)
{
    if (!m_sourceDict || section < 0 || section >= m_sortedKeys.size()) {
        return 0;
    }
    return static_cast<int>(m_sourceDict->value(m_sortedKeys.at(section)).size());
}

QSizeF MTMediaBrowserViewController::sizeForRowItemInMediaBrowser(MTMediaBrowserView*)
{
    return {kItemWidth, kItemHeight};
}

// Takes a pooled cell if there is one and makes a new one otherwise, so what differs between items
// has to be set on each call. The grid places and shows the returned cell.
MTMediaBrowserViewCell* MTMediaBrowserViewController::mediaBrowserCellForRowAtIndexPath(MTMediaBrowserView* browser,
                                                                                        MTMediaBrowserIndexPath path)
{
    auto* cell = qobject_cast<MTMediaBrowserItemView*>(
        browser->dequeueReuseableCellWithIdentify(kMTMediaBrowserThumbCellIdentifier));
    if (!cell) {
        cell = new MTMediaBrowserItemView(MTMediaBrowserViewCell::StyleThumbnail, kMTMediaBrowserThumbCellIdentifier,
                                          browser);
        QPalette palette = cell->checkBox()->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        cell->checkBox()->setPalette(palette);
    }
    const auto item = itemAt(path);
    // The grid still gets a cell, but one without picture, title or tick from the table.
    if (!item) {
        return cell;
    }
    const QImage picture = item->mediaItem ? item->mediaItem->image() : QImage();
    // Stands in for a missing media item as well as for an item whose picture is null.
    cell->setImage(picture.isNull() ? imageNamed(QStringLiteral("VideoDefaultIcon")) : picture);
    if (item->mediaItem && !item->mediaItem->dstTitle().isEmpty()) {
        cell->checkBox()->setText(item->mediaItem->dstTitle());
    }
    // The grid has not entered the cell under a path yet, so a change signalled by this call finds
    // none and does not come back as a user's tick.
    cell->checkBox()->setChecked(item->checked);
    return cell;
}

QString MTMediaBrowserViewController::mediaBrowserTitleForHeaderInSection(MTMediaBrowserView*, int section)
{
    return m_sortedKeys.value(section);
}

qreal MTMediaBrowserViewController::mediaBrowserHeightForSectionAtSection(MTMediaBrowserView*, int)
{
    return kHeaderHeight;
}

qreal MTMediaBrowserViewController::mediaBrowserHeightForRowAtIndexPath(MTMediaBrowserView*, MTMediaBrowserIndexPath)
{
    return kRowHeight;
}

void MTMediaBrowserViewController::mediaBrowserDidSelectedRowAtIndexPath(MTMediaBrowserView*,
                                                                         MTMediaBrowserIndexPath path)
{
    const auto item = itemAt(path);
    if (!item) {
        return;
    }
    item->checked = true;
    m_notSelectedItems.removeAll(item);
    // With two boxes cleared, ticking the first leaves one in the list and nothing is sent;
    // ticking the second empties it and the delegate hears that all are selected.
    if (m_notSelectedItems.isEmpty() && m_delegate) {
        m_delegate->allVideoDidSelected();
    }
}

void MTMediaBrowserViewController::mediaBrowserDidDiselectedRowAtIndexPath(MTMediaBrowserView*,
                                                                           MTMediaBrowserIndexPath path)
{
    const auto item = itemAt(path);
    if (!item) {
        return;
    }
    item->checked = false;
    // A double entry would do no harm to the removal, but the check keeps the list to one entry
    // per item.
    if (!m_notSelectedItems.contains(item)) {
        m_notSelectedItems.append(item);
    }
    // Sent for each box the user clears, not just for the first after all were ticked.
    if (m_delegate) {
        m_delegate->anyVideoDidDiselected();
    }
}

void MTMediaBrowserViewController::mediaBrowserDidClickedRowAtIndexPath(MTMediaBrowserView*,
                                                                        MTMediaBrowserIndexPath path)
{
    const auto item = itemAt(path);
    if (item && m_delegate) {
        // The media item is passed on as stored, so the receiver may get null.
        m_delegate->playMediaItem(item->mediaItem);
    }
}
