#pragma once

#include "DataModule/CameraDevice/CameraDeviceManagerDelegate.h"
#include "DataModule/CameraDevice/cameraMediaItem.h"

#include <QString>

#include <cstdint>
#include <memory>

// What the camera chooser needs of the camcorder import: its entries, its listeners and the
// request to show one camera. The camcorder import's manager implements it. GUI thread.
class ICameraDeviceSource {
public:
    virtual ~ICameraDeviceSource() = default;
    // Loaded entries and those waiting to load.
    virtual int32_t cameraMediaItemCount() const = 0;
    // Null outside 0 .. count - 1.
    virtual std::shared_ptr<cameraMediaItem> cameraMediaItemAtIndex(int32_t index) const = 0;
    // Listeners are not owned; a listener removes itself before it goes away.
    virtual void addDelegate(CameraDeviceManagerDelegate* delegate) = 0;
    virtual void deleteDelegate(CameraDeviceManagerDelegate* delegate) = 0;
    virtual void showCameraInfoForID(const QString& serialNumberID) = 0;
};
