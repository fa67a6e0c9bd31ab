#pragma once

#include "MainModule/MediaPlayer/View/MediaPlayerListViewItem.h"

#include <QList>
#include <QWidget>

class MediaPlayerListViewDataSource;
class MediaPlayerListViewDelegate;

// The owner-drawn menu list of the player window's pop-up: it sizes itself to its rows, marks the
// selected row with a dot and the row under the pointer in orange, and reports clicks. It never
// changes its selection itself. GUI thread; data source and delegate are not owned.
class MediaPlayerListView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 33.0;
    static constexpr double kSeparatorHeight = 16.5;
    static constexpr int kNoSelection = -1;

    explicit MediaPlayerListView(QWidget* parent = nullptr);

    // Stores the source and lays the rows out at once.
    void setDataSource(MediaPlayerListViewDataSource* dataSource);
    MediaPlayerListViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(MediaPlayerListViewDelegate* delegate) { m_delegate = delegate; }
    MediaPlayerListViewDelegate* delegate() const { return m_delegate; }
    // -1 (or a row beyond the list) for none.
    void setSelectedItemIndex(int index);
    int selectedItemIndex() const { return m_selectedItemIndex; }

    void reloadData();
    const QList<MediaPlayerListViewItem>& listItems() const { return m_listItems; }
    // The rows' box: (0, 0, widest + 40, total height + 20); 40 by 20 with no rows.
    QSizeF frameSize() const { return m_frameSize; }
    int focusItemIndex() const { return m_focusItem; }
    // The row a click at `point` reports, or -1.
    int rowAtClickPoint(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<MediaPlayerListViewItem> m_listItems;
    MediaPlayerListViewDataSource* m_dataSource = nullptr;
    MediaPlayerListViewDelegate* m_delegate = nullptr;
    int m_selectedItemIndex = 0;
    int m_focusItem = -1;
    QSizeF m_frameSize{40, 20};
};
