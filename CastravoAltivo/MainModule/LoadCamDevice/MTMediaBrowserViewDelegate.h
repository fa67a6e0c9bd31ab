#pragma once

#include "MainModule/LoadCamDevice/MTMediaBrowserIndexPath.h"

#include <QtGlobal>

class MTMediaBrowserView;
class QWidget;

// The thumbnail grid's heights, header views and what the user did, on the GUI thread. Optional
// messages say whether they are answered through their `responds…` companion.
class MTMediaBrowserViewDelegate {
public:
    virtual ~MTMediaBrowserViewDelegate() = default;
    virtual bool respondsToHeightForSection() const { return false; }
    virtual qreal mediaBrowserHeightForSectionAtSection(MTMediaBrowserView* browser, int section)
    {
        (void)browser;
        (void)section;
        return 0;
    }
    virtual bool respondsToHeightForRow() const { return false; }
    virtual qreal mediaBrowserHeightForRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path)
    {
        (void)browser;
        (void)path;
        return 0;
    }
    // A header view, which the grid then owns; without an answer the grid makes its own.
    virtual bool respondsToViewForHeader() const { return false; }
    virtual QWidget* mediaBrowserViewForHeaderInSection(MTMediaBrowserView* browser, int section)
    {
        (void)browser;
        (void)section;
        return nullptr;
    }
    // Check-box changes are reported, in both directions, only to a delegate that answers this.
    virtual bool respondsToDidSelectedRow() const { return false; }
    virtual void mediaBrowserDidSelectedRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path)
    {
        (void)browser;
        (void)path;
    }
    virtual void mediaBrowserDidDiselectedRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path)
    {
        (void)browser;
        (void)path;
    }
    // The play button of an item was clicked.
    virtual void mediaBrowserDidClickedRowAtIndexPath(MTMediaBrowserView* browser, MTMediaBrowserIndexPath path)
    {
        (void)browser;
        (void)path;
    }
};
