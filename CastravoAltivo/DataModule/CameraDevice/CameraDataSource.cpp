/*
 * Keeps cameras in two lists, waiting and loaded, and lets one of them load at a time. A reported
 * disk or folder is first matched by serial number against both lists and otherwise joins the
 * waiting list; selectDiveceVideoLoad then starts the first one in state Waiting. When a camera
 * reports its end, a queued call moves it to the loaded list, starts the next and tells the
 * delegate. Removing the camera that is loading has to be followed by selectDiveceVideoLoad, or
 * the rest of the list stands still.
 */
#include "DataModule/CameraDevice/CameraDataSource.h"

#include "DataModule/CameraDevice/AVCHDFolder.h"
#include "DataModule/CameraDevice/CameraDataSourceDelegate.h"
#include "DataModule/CameraDevice/DiskItem.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCameraSource, "castravo.camera.source")

CameraDataSource::CameraDataSource(MediaLoadQueue& queue, QObject* parent) : QObject(parent), m_queue(queue) {}

CameraDataSource::~CameraDataSource()
{
    // Others may still hold these cameras, so they must not call back into a destroyed object.
    for (const auto& camera : m_waitDecoderArr) {
        camera->setDelegate(nullptr);
        camera->canelLoadDiveceVideo();
    }
}

std::shared_ptr<cameraMediaItem> CameraDataSource::waiting(const QString& serial) const
{
    for (const auto& camera : m_waitDecoderArr) {
        if (camera->serialNumberID() == serial) {
            return camera;
        }
    }
    return nullptr;
}

std::shared_ptr<cameraMediaItem> CameraDataSource::loaded(const QString& serial) const
{
    for (const auto& camera : m_cameraMediaItemArr) {
        if (camera->serialNumberID() == serial) {
            return camera;
        }
    }
    return nullptr;
}

// Turns the bare pointer of a callback into a shared one by identity; null means the camera is in
// neither list, such as one already dropped.
std::shared_ptr<cameraMediaItem> CameraDataSource::find(const cameraMediaItem* camera) const
{
    for (const auto* list : {&m_waitDecoderArr, &m_cameraMediaItemArr}) {
        for (const auto& item : *list) {
            if (item.get() == camera) {
                return item;
            }
        }
    }
    return nullptr;
}

void CameraDataSource::dropWaiting(const std::shared_ptr<cameraMediaItem>& camera)
{
    // Cleared before the cancel, so that cancelling cannot report back here. The callers hold
    // their own shared pointer, which keeps the reference valid after the removal.
    camera->setDelegate(nullptr);
    camera->canelLoadDiveceVideo();
    m_waitDecoderArr.removeOne(camera);
}

// True means the caller has nothing to create: a loaded camera is announced again without a new
// load, and a waiting one gets its chance to start. A cancelled one is dropped and false returned,
// so a fresh camera with the same serial takes its place at the end of the list.
bool CameraDataSource::announceKnown(const QString& serial)
{
    if (const auto camera = loaded(serial)) {
        if (m_delegate) {
            m_delegate->cameraDataSourceAddItem(camera);
        }
        return true;
    }
    if (const auto camera = waiting(serial)) {
        if (camera->loadstart() != cameraMediaItem::Cancelled) {
            selectDiveceVideoLoad();
            return true;
        }
        dropWaiting(camera);
    }
    return false;
}

void CameraDataSource::addCamera(const std::shared_ptr<cameraMediaItem>& camera)
{
    camera->setDelegate(this);
    m_waitDecoderArr.append(camera);
    selectDiveceVideoLoad();
}

void CameraDataSource::addDiskNotification(DiskItem& disk)
{
    qCInfo(lcCameraSource, "addDiskNotification:(%s)", qUtf8Printable(disk.description()));
    if (announceKnown(disk.serialNumber())) {
        return;
    }
    addCamera(cameraMediaItem::initWithDiskItem(disk, m_queue));
}

void CameraDataSource::addAVCHDNotification(const AVCHDFolder& folder)
{
    if (announceKnown(folder.serialNumber())) {
        return;
    }
    addCamera(cameraMediaItem::initWithAVCHDItem(folder, m_queue));
}

void CameraDataSource::removeDiskNotification(const QString& serialNumber)
{
    if (serialNumber.isEmpty()) {
        return;
    }
    qCInfo(lcCameraSource, " removeDiskNotification start....");
    if (const auto camera = waiting(serialNumber)) {
        const int32_t state = camera->loadstart();
        if (state == cameraMediaItem::Waiting || state == cameraMediaItem::Cancelled) {
            dropWaiting(camera);
        } else if (state == cameraMediaItem::Loading) {
            // Removed before selectDiveceVideoLoad runs, since a camera still listed as Loading
            // would make it refuse the next one.
            dropWaiting(camera);
            if (m_delegate) {
                m_delegate->notifyCancelCameraLoading();
                m_delegate->cameraDataSourceDeleteItem(camera);
            }
            selectDiveceVideoLoad();
        }
    }
    forgetLoaded(serialNumber);
    qCInfo(lcCameraSource, " removeDiskNotification end....");
}

void CameraDataSource::forgetLoaded(const QString& serialNumber)
{
    if (const auto camera = loaded(serialNumber)) {
        m_cameraMediaItemArr.removeOne(camera);
        if (m_delegate) {
            m_delegate->cameraDataSourceDeleteItem(camera);
        }
    }
}

// Unlike a disk, a folder still waiting is reported as deleted too.
void CameraDataSource::deleteAVCHDNotification(const QString& serialNumber)
{
    if (const auto camera = waiting(serialNumber)) {
        const int32_t state = camera->loadstart();
        if (state == cameraMediaItem::Waiting || state == cameraMediaItem::Loading) {
            dropWaiting(camera);
            if (m_delegate) {
                m_delegate->cameraDataSourceDeleteItem(camera);
            }
            selectDiveceVideoLoad();
        }
    }
    forgetLoaded(serialNumber);
}

void CameraDataSource::updateDiskNotification(DiskItem&)
{
    qCInfo(lcCameraSource, "***** updateDiskNotification *****");
}

int32_t CameraDataSource::cameraMediaItemCount() const
{
    return static_cast<int32_t>(m_cameraMediaItemArr.size() + m_waitDecoderArr.size());
}

std::shared_ptr<cameraMediaItem> CameraDataSource::cameraMediaItemAtIndex(int32_t index) const
{
    if (index < 0) {
        return nullptr;
    }
    if (index < m_cameraMediaItemArr.size()) {
        return m_cameraMediaItemArr.at(index);
    }
    // With 2 loaded and 3 waiting, index 3 becomes 1, the second waiting camera, and index 5
    // becomes 3, past the end, which gives null.
    index -= static_cast<int32_t>(m_cameraMediaItemArr.size());
    return index < m_waitDecoderArr.size() ? m_waitDecoderArr.at(index) : nullptr;
}

void CameraDataSource::cancelLoadCameraMediaVideo()
{
    qCInfo(lcCameraSource, " cancelLoadCameraMediaVideo All start...");
    for (const auto& camera : m_waitDecoderArr) {
        camera->canelLoadDiveceVideo();
    }
    qCInfo(lcCameraSource, " cancelLoadCameraMediaVideo All end...");
}

void CameraDataSource::selectDiveceVideoLoad()
{
    qCInfo(lcCameraSource, "Running in CameraDataSource,'selectDiveceVideoLoad'");
    for (const auto& camera : m_waitDecoderArr) {
        if (camera->loadstart() == cameraMediaItem::Loading) {
            qCInfo(lcCameraSource, "selectDeviceVideoLoad rejected");
            return;
        }
    }
    // Cancelled cameras are passed over and keep their place.
    for (const auto& camera : m_waitDecoderArr) {
        if (camera->loadstart() == cameraMediaItem::Waiting) {
            camera->startLoadDiveceVideo();
            return;
        }
    }
}

void CameraDataSource::notifyLoadVideoEnd(cameraMediaItem* camera)
{
    // Not inside the loader's call: the camera changes lists once the loader has returned.
    const std::weak_ptr<cameraMediaItem> weak = find(camera);
    // The pointer is weak because the camera may be dropped before the queued call runs; then the
    // lock or the removal fails and nothing is announced.
    QMetaObject::invokeMethod(
        this,
        [this, weak] {
            const auto finished = weak.lock();
            if (!finished || !m_waitDecoderArr.removeOne(finished)) {
                return;
            }
            m_cameraMediaItemArr.append(finished);
            selectDiveceVideoLoad();
            if (m_delegate) {
                m_delegate->cameraDataSourceAddItem(finished);
            }
        },
        Qt::QueuedConnection);
}

void CameraDataSource::notifyUpdataThumbnail(cameraMediaItem* camera, const std::shared_ptr<IM_MediaItem>& clip)
{
    // Looked up in both lists, so thumbnails that arrive after the load has ended still pass,
    // while those of a dropped camera do not.
    const auto item = find(camera);
    if (item && m_delegate) {
        m_delegate->notifyUpdataThumbnail(item, clip);
    }
}
