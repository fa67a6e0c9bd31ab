#pragma once

class QTableView;

// Tables whose rows are the widgets of row controllers (the media lists, the converting list).
namespace RowWidgetTable {

// One stretched column and no headers, rows of fixed height scrolled by pixel, whole rows
// selected several at a time, no grid, frame, editing or tab moves: the rows draw everything.
void setUpTable(QTableView& table);

} // namespace RowWidgetTable
