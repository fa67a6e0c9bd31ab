#pragma once

#include "Foundation/CocoaControl/View/cameraMediaItem.h"

#include <memory>

// A listener of the camcorder import's entries, called on the GUI thread in registration order.
class CameraDeviceManagerDelegate {
public:
    virtual ~CameraDeviceManagerDelegate() = default;
    // An entry's clips finished loading, or a loaded camera was offered again.
    virtual void notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item) { (void)item; }
    // An entry was removed because its disk or folder went away.
    virtual void notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& item) { (void)item; }
};
