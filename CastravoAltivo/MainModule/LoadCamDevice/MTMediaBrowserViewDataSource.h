#pragma once

#include "MainModule/LoadCamDevice/MTMediaBrowserIndexPath.h"

#include <QSizeF>
#include <QString>

class MTMediaBrowserView;
class MTMediaBrowserViewCell;

// What the thumbnail grid shows, asked on the GUI thread. The first three must be answered; the
// optional ones say whether they are answered through their `responds…` companion.
class MTMediaBrowserViewDataSource {
public:
    virtual ~MTMediaBrowserViewDataSource() = default;
    virtual int numberOfSectionsInMediaBrowser(MTMediaBrowserView* browser) = 0;
    virtual int mediaBrowserNumberOfRowsInSection(MTMediaBrowserView* browser, int section) = 0;
    // Width and height of every item.
    virtual QSizeF sizeForRowItemInMediaBrowser(MTMediaBrowserView* browser) = 0;

    // A cell for an item; it becomes the grid's child. Null (the default) leaves an empty place.
    virtual bool respondsToCellForRow() const { return false; }
    virtual MTMediaBrowserViewCell* mediaBrowserCellForRowAtIndexPath(MTMediaBrowserView* browser,
                                                                      MTMediaBrowserIndexPath path)
    {
        (void)browser;
        (void)path;
        return nullptr;
    }
    virtual bool respondsToTitleForHeader() const { return false; }
    virtual QString mediaBrowserTitleForHeaderInSection(MTMediaBrowserView* browser, int section)
    {
        (void)browser;
        (void)section;
        return {};
    }
};
