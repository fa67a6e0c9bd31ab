#pragma once

#include <memory>

class DownloadedItem;

// What a node asks of the row that shows it. Called on the GUI thread only. The row reads
// whatever it shows from the node's own record, which is what it is handed.
class DownloadNodeRow {
public:
    virtual ~DownloadNodeRow() = default;

    // The record's state changed: lay the row out again.
    virtual void displayViewCtroller(const std::shared_ptr<DownloadedItem>& item) = 0;
    // The record's progress changed: show its percent and status text.
    virtual void taskProgressChanged(const std::shared_ptr<DownloadedItem>& item) = 0;
};
