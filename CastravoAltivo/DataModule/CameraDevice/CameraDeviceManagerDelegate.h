#pragma once

#include "DataModule/CameraDevice/cameraMediaItem.h"

#include <memory>

class IM_MediaItem;

// A listener of the camcorder import's cameras, called on the GUI thread in registration order.
// Every message is optional.
class CameraDeviceManagerDelegate {
public:
    virtual ~CameraDeviceManagerDelegate() = default;
    // A camera's clips finished loading, or a loaded camera was offered again.
    virtual void notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item) { (void)item; }
    // A camera was removed because its disk or folder went away.
    virtual void notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& item) { (void)item; }
    // A clip of a loaded camera received a new thumbnail.
    virtual void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& item,
                                       const std::shared_ptr<IM_MediaItem>& clip)
    {
        (void)item;
        (void)clip;
    }
};
