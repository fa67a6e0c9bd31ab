#pragma once

#include "MainModule/LoadCamDevice/MTMediaBrowserViewDataSource.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewDelegate.h"
#include "MainModule/LoadCamDevice/MTMediaItem.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class MTMediaBrowserView;
class MTMediaBrowserViewControllerDelegate;
class MTScrollView;

inline const QString kMTMediaBrowserThumbCellIdentifier = QStringLiteral("thumbcell");

// Feeds the clip grid from a table of days, newest day first, keeps each clip's check state and
// reports selection and play requests to its delegate. GUI thread.
class MTMediaBrowserViewController : public QObject,
                                     public MTMediaBrowserViewDataSource,
                                     public MTMediaBrowserViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kHeaderHeight = 70;
    static constexpr qreal kRowHeight = 100;
    static constexpr qreal kItemWidth = 178;
    static constexpr qreal kItemHeight = 138;

    explicit MTMediaBrowserViewController(QObject* parent = nullptr);
    ~MTMediaBrowserViewController() override;

    // The scroll view holding the grid; the caller places it (it is not parented).
    MTScrollView* view() const;
    MTMediaBrowserView* mediaBrowserView() const { return m_mediaBrowserView; }
    // Not owned; clear it before it goes.
    void setDelegate(MTMediaBrowserViewControllerDelegate* delegate) { m_delegate = delegate; }

    // Shows `table` unless it is the one shown already. The boxes cleared in it count as cleared.
    void changedDataSource(const std::shared_ptr<MTMediaDayTable>& table);
    std::shared_ptr<MTMediaDayTable> getDict() const { return m_sourceDict; }
    QStringList getSortedKeys() const { return m_sortedKeys; }
    // The clips of the checked items, day by day in the order shown.
    QList<std::shared_ptr<IM_MediaItem>> getSelectedItems() const;
    void selectAllVideos();
    void unSelectAllVideos();
    bool hasUnselectedItems() const { return !m_notSelectedItems.isEmpty(); }
    void updateRowAtIndexPath(MTMediaBrowserIndexPath path);
    std::optional<MTMediaBrowserIndexPath> indexPathForItem(const MTMediaItem* item) const;

    // MTMediaBrowserViewDataSource
    int numberOfSectionsInMediaBrowser(MTMediaBrowserView* browser) override;
    int mediaBrowserNumberOfRowsInSection(MTMediaBrowserView* browser, int section) override;
    QSizeF sizeForRowItemInMediaBrowser(MTMediaBrowserView* browser) override;
    bool respondsToCellForRow() const override { return true; }
    MTMediaBrowserViewCell* mediaBrowserCellForRowAtIndexPath(MTMediaBrowserView* browser,
                                                              MTMediaBrowserIndexPath path) override;
    bool respondsToTitleForHeader() const override { return true; }
    QString mediaBrowserTitleForHeaderInSection(MTMediaBrowserView* browser, int section) override;
    // MTMediaBrowserViewDelegate
    bool respondsToHeightForSection() const override { return true; }
    qreal mediaBrowserHeightForSectionAtSection(MTMediaBrowserView* browser, int section) override;
    bool respondsToHeightForRow() const override { return true; }
    qreal mediaBrowserHeightForRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path) override;
    bool respondsToDidSelectedRow() const override { return true; }
    void mediaBrowserDidSelectedRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path) override;
    void mediaBrowserDidDiselectedRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path) override;
    void mediaBrowserDidClickedRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path) override;

private:
    std::shared_ptr<MTMediaItem> itemAt(MTMediaBrowserIndexPath path) const;
    // The grid's width before a layout: the scroll view's, less room for its vertical scroller.
    void fitGridWidth();

    QPointer<MTScrollView> m_scrollView;
    MTMediaBrowserView* m_mediaBrowserView = nullptr;
    std::shared_ptr<MTMediaDayTable> m_sourceDict;
    QStringList m_sortedKeys;
    QList<std::shared_ptr<MTMediaItem>> m_notSelectedItems;
    MTMediaBrowserViewControllerDelegate* m_delegate = nullptr;
};
