#pragma once

#include <QImage>
#include <QList>

class QVCustomTableView;
class QWheelEvent;
class QWidget;

// The custom table's second delegate (`extenalDelegate`): clicks, double clicks, the delete keys
// and the wheel. Every message is optional (empty by default). GUI thread; the table does not own
// its delegate.
class CustomTableViewDelegate {
public:
    virtual ~CustomTableViewDelegate() = default;

    // After a single click on a row (row >= 0).
    virtual void tableViewDidClickedRow(QVCustomTableView* table, int row) { (void)table, (void)row; }
    // After a double click; -1 outside every row.
    virtual void tableViewDoubleClickRow(QVCustomTableView* table, int row) { (void)table, (void)row; }
    // Backspace or Delete pressed, with the selected rows (ascending, maybe empty).
    virtual void tableViewWillDeleteRowsAtIndexes(QVCustomTableView* table, const QList<int>& rows)
    {
        (void)table, (void)rows;
    }
    // Before the table scrolls.
    virtual void tableViewScrollWheel(QVCustomTableView* table, QWheelEvent* event) { (void)table, (void)event; }
};

// Answered by a second delegate that gives the view whose picture makes a one-row drag image.
// Its mere presence turns on the one-row drag picture.
class CustomTableViewItemViewSource {
public:
    virtual ~CustomTableViewItemViewSource() = default;
    // Not owned; null for no view.
    virtual QWidget* tableViewItemViewAtIndex(QVCustomTableView* table, int row) = 0;
};

// Answered by a second delegate that gives the base picture of a drag of several rows.
class CustomTableViewDragImageSource {
public:
    virtual ~CustomTableViewDragImageSource() = default;
    virtual QImage tableViewDragImageForRowsWithIndexes(QVCustomTableView* table, const QList<int>& rows) = 0;
};
