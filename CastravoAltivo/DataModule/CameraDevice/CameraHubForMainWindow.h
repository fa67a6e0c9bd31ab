#pragma once

#include "DataModule/CameraDevice/CameraDeviceShowInfoDelegate.h"
#include "MainModule/AppEntry/ICameraDeviceManager.h"

class CameraDeviceManager;

// The shared camera device manager as the main window reaches it. The manager (its disk listener
// and udev monitor) is made at start() or first use, so the first window need not wait for it;
// from then on the loader sheet sends camcorder folders to it. GUI thread.
class CameraHubForMainWindow : public ICameraDeviceManager, public CameraDeviceShowInfoDelegate {
public:
    // `manager` null: the shared manager, made at start(). A given one (tests) must outlive the hub.
    explicit CameraHubForMainWindow(CameraDeviceManager* manager = nullptr);
    ~CameraHubForMainWindow() override;
    void start();

    void setShowInfoDelegate(ShowInfoDelegate* delegate) override;
    void cancelLoadCameraMediaVideo() override;

    void notifyStartCameraLoader() override;
    void notifyShowCameraInfomation(const std::shared_ptr<cameraMediaItem>& camera) override;
    void notifyShowCameraInfoForID(const QString& serialNumberID) override;
    void notifyCancelCameraLoader() override;
    QString authorizationPathWindow(const QString& path) override;

private:
    CameraDeviceManager* manager();

    CameraDeviceManager* m_given = nullptr;
    CameraDeviceManager* m_manager = nullptr;
    ShowInfoDelegate* m_delegate = nullptr;
};
