#pragma once

#include <memory>

class IM_MediaItem;
class cameraMediaItem;

// Receiver of a camera data source's events, called on the GUI thread. Every message is optional.
class CameraDataSourceDelegate {
public:
    virtual ~CameraDataSourceDelegate() = default;
    virtual void cameraDataSourceAddItem(const std::shared_ptr<cameraMediaItem>& camera) { (void)camera; }
    virtual void cameraDataSourceDeleteItem(const std::shared_ptr<cameraMediaItem>& camera) { (void)camera; }
    virtual void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& camera,
                                       const std::shared_ptr<IM_MediaItem>& clip)
    {
        (void)camera;
        (void)clip;
    }
    virtual void notifyCancelCameraLoading() {}
};
