#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTableView>

class ConverterTableViewDelegate;

// Pasteboard type of the converting list's own rows: a keyed archive of the dragged row indexes.
inline const QString kMediaListDragType = QStringLiteral("MediaListDragType");
// Posted by the converting table (object: NotificationCenter::objectRef of the table).
inline const QString kDownArrowKeyDownNotification = QStringLiteral("DownArrowKeyDown");
inline const QString kUpArrowKeyDownNotification = QStringLiteral("UpArrowKeyDown");
// The count badge of a drag of several rows, a picture of the resources.
inline const QString kDragCountBadgeFile = QStringLiteral("Num_Bg.png");

// The table of the converting list. It turns keys into notifications ("SpaceDownNotification",
// "DeleteNotification", "DownArrowKeyDown", "UpArrowKeyDown", object: the table) and never lets a
// key reach the view's own handling, so no key moves the selection; while a modal window runs or
// the table's window shows a sheet, keys do nothing. A plain click on a row of a multiple
// selection leaves that row alone selected. Drags of rows carry the delegate's pasteboard and a
// picture of the rows with a count badge; rows dropped outside the table are a delete request
// ("DeleteNotification"), shown by our disappearing cursor and a short fade. Drops are judged and
// taken by the delegate, the pointer's moves over the table reported to it.
//
// GUI thread only. The delegate is not owned; reset it before it goes away.
class ConverterTableView : public QTableView {
    Q_OBJECT
public:
    explicit ConverterTableView(QWidget* parent = nullptr);
    ~ConverterTableView() override;

    ConverterTableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ConverterTableViewDelegate* delegate);

    // True from the building of a drag picture to the end of the click that started the drag.
    bool isDrag() const { return m_isDrag; }
    // Rebuilds the pointer tracking over the whole table; it reports to the delegate.
    void updateTrackingAreas();

    // The row under a point of the viewport, -1 for none.
    int rowAtPoint(const QPoint& point) const;
    // The gap a drop at a point of the viewport goes into: the row above whose middle it is, the
    // row count below the last row.
    int dropRowAtPoint(const QPoint& point) const;

    // The picture of a drag of `rows` that started at `point` (viewport coordinates): the rows as
    // they lie, at most a screen's height of them, and for several rows a badge with their number
    // at the lower right of the pointer.
    struct DragImage {
        QPixmap image;
        QPoint hotSpot;   // the pointer's place in the picture
        QRect badgeRect;  // empty without a badge
        QList<int> drawn; // the rows drawn, ascending
    };
    DragImage dragImageForRowsWithIndexes(const QList<int>& rows, const QPoint& point);

    // Whether a drag at a screen position is outside the table's scroll area.
    bool isOutsideDragArea(const QPoint& globalPosition) const;
    // The end of a drag of rows at a screen position: outside the scroll area it shows the fade
    // and posts "DeleteNotification", whatever the drop did.
    void draggedImageEndedAt(const QPoint& globalPosition, Qt::DropAction operation);
    // Whether rows dragged out of the table are a delete request.
    virtual bool shouldPostDeleteNotification() const { return true; }

    // The right click's handling at a point of the viewport: none while the window shows a sheet
    // or the table is empty; otherwise the selection is settled and the delegate is asked.
    void menuForEvent(const QPoint& point);

    // The cursor over places that do not take the rows, and the fade's picture; our own art.
    static QPixmap disappearingItemCursor();
    static QPixmap disappearingItemPicture();
    // Shows the fade at a screen position; it closes itself.
    static void showDisappearingItemEffect(const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool judgeDrop(QDropEvent* event);
    void setDropIndicatorRow(int row);
    QRect rowContentRect(int row) const;
    void selectOnlyRow(int row);

    ConverterTableViewDelegate* m_delegate = nullptr;
    bool m_isDrag = false;
    bool m_tracking = false;
    QPoint m_lastMove{-1, -1};
    int m_dropIndicatorRow = -1;
};
