#pragma once

#include <QVariant>

class QEvent;
class QVCustomTableView;

// The custom table's ordinary delegate. It has no messages of its own: what it answers is told by
// the small interfaces below, which the table tests for with dynamic_cast because their presence
// changes what the table does. GUI thread; not owned by the table.
class QVCustomTableViewDelegate {
public:
    virtual ~QVCustomTableViewDelegate() = default;
};

// Hover tracking is on only for a delegate that answers this (and an enabled table).
class QVCustomTableViewMouseEnterDelegate {
public:
    virtual ~QVCustomTableViewMouseEnterDelegate() = default;
    // The pointer moved onto another row (-1: onto no row).
    virtual void tableViewMouseEnterAtRow(QVCustomTableView* table, int row) = 0;
    // The pointer left the table.
    virtual void tableViewMouseExist(QVCustomTableView* table, QEvent* event) { (void)table, (void)event; }
};

// A delegate that gives rows their look as they are drawn; the table redraws the rows the hover
// leaves and enters only for it (it reads `mouseOverRow`).
class QVCustomTableViewWillDisplayCellDelegate {
public:
    virtual ~QVCustomTableViewWillDisplayCellDelegate() = default;
    virtual void tableViewWillDisplayCell(QVCustomTableView* table, int column, int row) = 0;
};

// A delegate that takes edited values; a click on a check cell then also stores the new check
// state and tells it here.
class QVCustomTableViewSetObjectValueDelegate {
public:
    virtual ~QVCustomTableViewSetObjectValueDelegate() = default;
    virtual void tableViewSetObjectValue(QVCustomTableView* table, const QVariant& value, int column, int row) = 0;
};
