#pragma once

#include <QString>

#include <memory>

class cameraMediaItem;

// The one receiver that shows the camcorder import's progress and its clip window, called on the
// GUI thread. Every message is optional. Not owned by the manager: the receiver takes itself off
// (setShowInfoDelegate(nullptr)) before it goes away.
class CameraDeviceShowInfoDelegate {
public:
    virtual ~CameraDeviceShowInfoDelegate() = default;
    // A disk or folder with clips is about to be loaded.
    virtual void notifyStartCameraLoader() {}
    // A camera's clips are loaded (or a loaded camera was offered again).
    virtual void notifyShowCameraInfomation(const std::shared_ptr<cameraMediaItem>& camera) { (void)camera; }
    virtual void notifyShowCameraInfoForID(const QString& serialNumberID) { (void)serialNumberID; }
    // The camera being loaded went away.
    virtual void notifyCancelCameraLoader() {}
    virtual QString authorizationPathWindow(const QString& path)
    {
        (void)path;
        return {};
    }
};
