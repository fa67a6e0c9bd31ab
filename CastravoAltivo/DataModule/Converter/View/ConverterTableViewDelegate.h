#pragma once

#include <QList>
#include <QPoint>
#include <Qt>

#include <cstdint>

class ConverterTableView;
class QMimeData;
class QObject;
class QWidget;

// The converting table's data source, delegate and the owner of its pointer tracking: the list.
// Called on the GUI thread only. `row` of a drop is the gap the drop goes into, 0 to the number
// of rows; `source` is the widget the drag started from in this process, null for a drag from
// another application.
class ConverterTableViewDelegate {
public:
    virtual ~ConverterTableViewDelegate() = default;

    // The widget that shows a row; null for an index outside the list.
    virtual QWidget* tableViewItemViewOfIndex(ConverterTableView* table, int64_t index) = 0;
    // A right click at `point` (viewport coordinates) over `row` (-1 below the last row), after the
    // table has settled the selection.
    virtual void tableViewRightClick(ConverterTableView* /*table*/, const QPoint& /*point*/, int /*row*/) {}

    // Whether the selected `rows` may be dragged; fills the pasteboard when they may.
    virtual bool tableViewWriteRowsWithIndexes(ConverterTableView* /*table*/, const QList<int>& /*rows*/,
                                               QMimeData& /*pasteboard*/)
    {
        return false;
    }
    // What a drop would do; Qt::IgnoreAction refuses it.
    virtual Qt::DropAction tableViewValidateDrop(ConverterTableView* /*table*/, const QMimeData& /*pasteboard*/,
                                                 const QObject* /*source*/, int /*row*/)
    {
        return Qt::IgnoreAction;
    }
    virtual bool tableViewAcceptDrop(ConverterTableView* /*table*/, const QMimeData& /*pasteboard*/,
                                     const QObject* /*source*/, int /*row*/)
    {
        return false;
    }

    // The pointer moved over the table, at `windowLocation` in the table's window.
    virtual void mouseMoved(ConverterTableView* /*table*/, const QPoint& /*windowLocation*/) {}
    // The pointer left the table.
    virtual void mouseExited(ConverterTableView* /*table*/) {}
};
