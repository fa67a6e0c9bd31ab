/*
 * Sets a table up as a bare scrolling list, leaving the look to the row widgets.
 */
#include "Foundation/CocoaControl/TableView/RowWidgetTable.h"

#include <QHeaderView>
#include <QTableView>

namespace RowWidgetTable {

void setUpTable(QTableView& table)
{
    table.horizontalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
    table.verticalHeader()->hide();
    // The user cannot drag row heights; code sets them.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.setShowGrid(false);
    table.setFrameShape(QFrame::NoFrame);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab then moves the focus out of the table instead of from cell to cell.
    table.setTabKeyNavigation(false);
    table.setFocusPolicy(Qt::StrongFocus);
}

} // namespace RowWidgetTable
