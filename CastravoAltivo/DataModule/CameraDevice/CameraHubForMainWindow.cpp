/*
 * Passes the camera manager's messages on to the main window's receiver, and drops them while
 * m_delegate is null. The manager is chosen on first use; from then on this object holds its
 * show-info role, and the destructor gives that role up.
 */
#include "DataModule/CameraDevice/CameraHubForMainWindow.h"

#include "DataModule/CameraDevice/CameraDeviceManager.h"
#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"

namespace {

class CameraCount : public ICameraItem {
public:
    explicit CameraCount(int64_t count) : m_count(count) {}
    int64_t videoItemCount() const override { return m_count; }

private:
    int64_t m_count;
};

} // namespace

CameraHubForMainWindow::CameraHubForMainWindow(CameraDeviceManager* manager) : m_given(manager) {}

void CameraHubForMainWindow::start()
{
    manager();
}

CameraHubForMainWindow::~CameraHubForMainWindow()
{
    MediaLoaderCtr::setAVCHDHandler(nullptr);
    // m_manager is still null when nothing has used the hub, so there is no role to give back.
    // Otherwise the manager must still be alive here.
    if (m_manager) {
        m_manager->setShowInfoDelegate(nullptr);
    }
}

CameraDeviceManager* CameraHubForMainWindow::manager()
{
    if (!m_manager) {
        m_manager = m_given ? m_given : &CameraDeviceManager::sharedCameraDeviceManager();
        m_manager->setShowInfoDelegate(this);
        MediaLoaderCtr::setAVCHDHandler(m_manager);
    }
    return m_manager;
}

void CameraHubForMainWindow::setShowInfoDelegate(ShowInfoDelegate* delegate)
{
    m_delegate = delegate;
    // A window that took the manager's show-info role for its run hands it back through here.
    if (m_manager) {
        // Before first use there is nothing to take back, since manager() registers this object
        // itself.
        m_manager->setShowInfoDelegate(this);
    }
}

void CameraHubForMainWindow::cancelLoadCameraMediaVideo()
{
    // Going through manager() means that a cancel before start() also chooses the manager and
    // registers with it.
    manager()->cancelLoadCameraMediaVideo();
}

void CameraHubForMainWindow::notifyStartCameraLoader()
{
    if (m_delegate) {
        m_delegate->notifyStartCameraLoader();
    }
}

void CameraHubForMainWindow::notifyShowCameraInfomation(const std::shared_ptr<cameraMediaItem>& camera)
{
    if (m_delegate && camera) {
        // The CameraCount is a temporary that ends with this statement, so the receiver must read
        // the number during the call and keep no reference.
        m_delegate->notifyShowCameraInfomation(CameraCount(camera->videoItemCount()));
    }
}

void CameraHubForMainWindow::notifyShowCameraInfoForID(const QString&)
{
    if (m_delegate) {
        m_delegate->notifyShowCameraInfoForID();
    }
}

void CameraHubForMainWindow::notifyCancelCameraLoader()
{
    if (m_delegate) {
        m_delegate->notifyCancelCameraLoader();
    }
}

QString CameraHubForMainWindow::authorizationPathWindow(const QString& path)
{
    return m_delegate ? m_delegate->authorizationPathWindow(path) : QString();
}
