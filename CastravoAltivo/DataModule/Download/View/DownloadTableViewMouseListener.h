#pragma once

#include <QPointF>

class DownloadTableView;

// Hears the mouse over a DownloadTableView, so that the owning list can put its action buttons
// into the row under it. Positions are in the table's viewport coordinates (top-left origin), over
// the rows' own widgets too. A move is reported only when the position changed. GUI thread.
class DownloadTableViewMouseListener {
public:
    virtual ~DownloadTableViewMouseListener() = default;
    virtual void tableViewMouseEntered(DownloadTableView* table, const QPointF& position)
    {
        (void)table;
        (void)position;
    }
    virtual void tableViewMouseMoved(DownloadTableView* table, const QPointF& position)
    {
        (void)table;
        (void)position;
    }
    virtual void tableViewMouseExited(DownloadTableView* table) { (void)table; }
};
