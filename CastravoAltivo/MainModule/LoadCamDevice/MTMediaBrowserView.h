#pragma once

#include "MainModule/LoadCamDevice/MTMediaBrowserIndexPath.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemViewDelegate.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewCellDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class MTMediaBrowserViewCell;
class MTMediaBrowserViewDataSource;
class MTMediaBrowserViewDelegate;
class MTScrollView;

// A sectioned grid of thumbnails: a header per section, then lines of four items. The frames come
// from MTMediaBrowserLayout; only the entries whose frames meet the visible part of the scroll
// area have views, and item cells go back to pools by reuse identifier when they scroll away.
//
// The grid owns every view it shows (cells, and headers handed to it by the delegate); a header
// that scrolls away is deleted, a cell is kept hidden in its pool. GUI thread.
class MTMediaBrowserView : public QWidget,
                           public MTMediaBrowserItemViewDelegate,
                           public MTMediaBrowserViewCellDelegate {
    Q_OBJECT
public:
    static constexpr qreal kDefaultSectionHeight = 30;
    static constexpr qreal kDefaultRowHeight = 50;

    explicit MTMediaBrowserView(QWidget* parent = nullptr);
    ~MTMediaBrowserView() override;

    // Neither is owned; both must outlive the grid or be cleared first.
    MTMediaBrowserViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(MTMediaBrowserViewDataSource* dataSource) { m_dataSource = dataSource; }
    MTMediaBrowserViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(MTMediaBrowserViewDelegate* delegate) { m_delegate = delegate; }

    // Follows the scroll value and viewport size of `scrollView`, whose widget the grid is.
    void observeBoundsOf(MTScrollView* scrollView);
    // The visible part changed: the views follow.
    void viewBoundsChanged();

    // Drops every view, pool and frame, lays out anew and shows what is visible.
    void reloadData();
    void reloadSection(int section);
    void reloadSections(const QList<int>& sections);
    void reloadRowAtIndexPath(MTMediaBrowserIndexPath path);
    void reloadRowsAtIndexPaths(const QList<MTMediaBrowserIndexPath>& paths);
    void reloadSectionHeaderAtSection(int section);

    // Layout: the frames of every header and item, and the grid's size.
    void jisuanRect();
    // Gives views to the entries that became visible and takes them from those that did not.
    void updataCells();
    // Lays out first when a reload is due.
    void viewWillDraw();
    bool needReload() const { return m_needReload; }

    // In the grid's own (top-left) coordinates.
    QRect visibleRect() const;
    QList<MTMediaBrowserIndexPath> indexPathsForRowsInRect(const QRectF& rect) const;
    std::optional<MTMediaBrowserIndexPath> indexPathForCell(const QWidget* cell) const;
    // The stored frame, or the zero rectangle.
    QRectF frameForRowAtIndexPath(MTMediaBrowserIndexPath path) const;
    QRectF frameForSectionAtIndex(int section) const;
    qreal heightForSection(int section);
    qreal heightForRowAtIndexPath(MTMediaBrowserIndexPath path);

    // The last pooled cell of that identifier, reset, still in its pool until it is shown; null
    // when the pool is empty.
    MTMediaBrowserViewCell* dequeueReuseableCellWithIdentify(const QString& identifier);
    void addCellToReuseable(QWidget* cell);
    void removeCellFromReuseable(QWidget* cell);
    // Shows `view` (null: an empty place) for `path`.
    void addView(QWidget* view, MTMediaBrowserIndexPath path);
    void removeCachedViewAtIndexPath(MTMediaBrowserIndexPath path);
    void removeCachedViewForIndexPaths(const QList<MTMediaBrowserIndexPath>& paths);
    void removeAllVisibleViews();

    const QList<MTMediaBrowserIndexPath>& visibleIndexPaths() const { return m_visibleIndexPaths; }
    // The view shown for `path`; null for an empty place or a path without a view.
    QWidget* viewAtIndexPath(MTMediaBrowserIndexPath path) const;
    bool hasViewAtIndexPath(MTMediaBrowserIndexPath path) const { return m_viewsInVisibleRows.contains(path); }
    int reuseableCount(const QString& identifier) const { return m_reuseableViews.value(identifier).size(); }

    // MTMediaBrowserItemViewDelegate
    void mediaBrowserViewCellDidChangedCheckboxState(MTMediaBrowserItemView* cell, bool checked) override;
    void mediaBrowserViewCellDidClickedPlayButton(MTMediaBrowserItemView* cell) override;
    // MTMediaBrowserViewCellDelegate
    void mediaBrowserViewCellDidSelected(MTMediaBrowserViewCell* cell) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resetData();
    // The size of the area the grid is shown in.
    QSize superviewSize() const;
    // Hides `view` and takes it off the grid: a cell into its pool, any other view deleted.
    void takeOut(QWidget* view);

    QPointer<MTScrollView> m_scrollView;
    MTMediaBrowserViewDataSource* m_dataSource = nullptr;
    MTMediaBrowserViewDelegate* m_delegate = nullptr;
    bool m_needReload = true;
    bool m_viewsNeedUpdate = false;
    bool m_hasVisibleList = false;
    // Bounds changes while the grid resizes itself wait for the layout's end.
    bool m_layingOut = false;
    // Frames in the grid's top-left coordinates, and their paths in layout order.
    QHash<MTMediaBrowserIndexPath, QRectF> m_rectForRows;
    QList<MTMediaBrowserIndexPath> m_layoutOrder;
    // A null entry is an empty place.
    QHash<MTMediaBrowserIndexPath, QPointer<QWidget>> m_viewsInVisibleRows;
    QList<MTMediaBrowserIndexPath> m_visibleIndexPaths;
    QHash<QString, QList<QPointer<MTMediaBrowserViewCell>>> m_reuseableViews;
};
