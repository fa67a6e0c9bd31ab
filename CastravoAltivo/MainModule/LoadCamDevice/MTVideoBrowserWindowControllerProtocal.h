#pragma once

#include <QList>

#include <memory>

class IM_MediaItem;

// Receiver of the clip browser's outcome, on the GUI thread. Not owned.
class MTVideoBrowserWindowControllerProtocal {
public:
    virtual ~MTVideoBrowserWindowControllerProtocal() = default;
    // Load: copies of the checked clips, in grid order (none when nothing is checked).
    virtual void loadItemsWithThumbmail(const QList<std::shared_ptr<IM_MediaItem>>& items) { (void)items; }
    // The sheet ended, by Load, Cancel or the last camera going away.
    virtual void windowDidClose() {}
};
