#pragma once

#include <memory>

class IM_MediaItem;

// Receiver of the clip grid's selection and play requests, on the GUI thread. Not owned.
class MTMediaBrowserViewControllerDelegate {
public:
    virtual ~MTMediaBrowserViewControllerDelegate() = default;
    // The last cleared box was checked again.
    virtual void allVideoDidSelected() {}
    virtual void anyVideoDidDiselected() {}
    virtual void playMediaItem(const std::shared_ptr<IM_MediaItem>& item) { (void)item; }
};
