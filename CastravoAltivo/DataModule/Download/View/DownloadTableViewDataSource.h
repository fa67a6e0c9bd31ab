#pragma once

class DownloadTableView;
class QWidget;

// What a DownloadTableView shows: its rows, their heights and each row's widget. The widgets stay
// the source's (their row controllers own them): the table places them in its rows and takes them
// out again, but never deletes one. Asked on the GUI thread, from DownloadTableView::reloadData.
class DownloadTableViewDataSource {
public:
    virtual ~DownloadTableViewDataSource() = default;
    virtual int numberOfRowsInTableView(DownloadTableView* table) = 0;
    // The row's own widget; null leaves the row empty. A widget shows in one row at a time.
    virtual QWidget* tableViewViewForRow(DownloadTableView* table, int row) = 0;
    // In points; below 1 counts as 1.
    virtual int tableViewHeightOfRow(DownloadTableView* table, int row) = 0;
};
