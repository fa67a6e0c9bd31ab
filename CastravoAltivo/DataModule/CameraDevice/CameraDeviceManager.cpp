/*
 * Routes camcorder events between the disk listener, the data source and the registered receivers.
 * A disk that passes the filter, or a folder added by path, is searched for clips; the result
 * comes back through requestLoadDiveceVideo or searchLoadDiveceVideo and enters the data source.
 * The data source then reports here, and its events go out to the show-info receiver and the
 * listeners. Removals and updates arrive on the listener thread and are queued to the GUI thread,
 * which alone touches the data source.
 */
#include "DataModule/CameraDevice/CameraDeviceManager.h"

#include "DataModule/CameraDevice/AVCHDDiskFilter.h"
#include "DataModule/CameraDevice/CameraDataSource.h"
#include "DataModule/CameraDevice/CameraDeviceManagerDelegate.h"
#include "DataModule/CameraDevice/CameraDeviceShowInfoDelegate.h"
#include "DataModule/CameraDevice/UdevDiskSource.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCameraManager, "castravo.camera.manager")

CameraDeviceManager& CameraDeviceManager::sharedCameraDeviceManager()
{
    // Lives as long as the process: the listener thread reports to it until the end.
    static CameraDeviceManager* const instance =
        new CameraDeviceManager([] { return std::make_unique<UdevDiskSource>(); }, MediaLoadQueue::share());
    return *instance;
}

CameraDeviceManager::CameraDeviceManager(DiskListener::SourceFactory sourceFactory, MediaLoadQueue& queue,
                                         QObject* parent)
    : QObject(parent), m_listener(std::move(sourceFactory)),
      m_cameraDataSource(std::make_unique<CameraDataSource>(queue))
{
    m_cameraDataSource->setDelegate(this);
    // Registered before the start, so disks present now come through the filter.
    m_avchdFilter = DiskFilter::create<AVCHDDiskFilter>(&m_listener, this);
    m_listener.startListener();
}

CameraDeviceManager::~CameraDeviceManager()
{
    // The source of the reports stops first, before the filter and the data source that its
    // reports lead to are taken down.
    m_listener.stopListener();
    m_avchdFilter.reset();
    // The data source is destroyed only after this body, as a member, and must not call a manager
    // that is already half gone.
    m_cameraDataSource->setDelegate(nullptr);
}

bool CameraDeviceManager::isAVCHDFolderPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        return false;
    }
    const QString name = QStringLiteral("AVCHD");
    if (QFileInfo(QDir::cleanPath(path)).fileName().toUpper() == name) {
        return true;
    }
    const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QFileInfoList entries = QDir(path).entryInfoList(filter, QDir::Name);
    // All direct entries are checked by name before any subfolder is opened. Files count as well
    // as folders here.
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().toUpper() == name) {
            return true;
        }
    }
    for (const QFileInfo& entry : entries) {
        // Links are not followed, and the search ends at this depth: /v/PRIVATE/AVCHD is found
        // from /v, /v/a/b/AVCHD is not.
        if (!entry.isDir() || entry.isSymLink()) {
            continue;
        }
        for (const QString& inner : QDir(entry.filePath()).entryList(filter, QDir::Name)) {
            if (inner.toUpper() == name) {
                return true;
            }
        }
    }
    return false;
}

void CameraDeviceManager::addAVCHDFolder(const QString& path)
{
    // Replaces the previous folder, or clears it for an empty path; a search still running holds
    // its own reference and can still deliver.
    m_folder = AVCHDFolder::create(path);
    if (m_folder) {
        m_folder->searchAVCHDVideoforDelegate(this);
    }
}

void CameraDeviceManager::deleteAVCHDFolder(const QString& path)
{
    // A folder's serial number is its path as given, so this needs the same spelling as
    // addAVCHDFolder: with /v/AVCHD added, /v/AVCHD/ matches nothing.
    m_cameraDataSource->deleteAVCHDNotification(path);
}

int32_t CameraDeviceManager::cameraMediaItemCount() const
{
    return m_cameraDataSource->cameraMediaItemCount();
}

std::shared_ptr<cameraMediaItem> CameraDeviceManager::cameraMediaItemAtIndex(int32_t index) const
{
    return m_cameraDataSource->cameraMediaItemAtIndex(index);
}

void CameraDeviceManager::addDelegate(CameraDeviceManagerDelegate* delegate)
{
    // Null and repeated registrations are ignored, so each listener hears an event once.
    if (delegate && !m_delegateArr.contains(delegate)) {
        m_delegateArr.append(delegate);
    }
}

void CameraDeviceManager::deleteDelegate(CameraDeviceManagerDelegate* delegate)
{
    m_delegateArr.removeAll(delegate);
}

void CameraDeviceManager::showCameraInfoForID(const QString& serialNumberID)
{
    if (m_showInfoDelegate) {
        m_showInfoDelegate->notifyShowCameraInfoForID(serialNumberID);
    }
}

void CameraDeviceManager::cancelLoadCameraMediaVideo()
{
    m_cameraDataSource->cancelLoadCameraMediaVideo();
}

void CameraDeviceManager::didAddDisk(const std::shared_ptr<DiskItem>& item)
{
    qCInfo(lcCameraManager, "**** didAddDisk = %s , Name = %s ****", qUtf8Printable(item->volumeURL().toLocalFile()),
           qUtf8Printable(item->productName()));
    item->searchDiskVideoforDelegate(this);
}

void CameraDeviceManager::didRemoveDisk(const std::shared_ptr<DiskItem>& item)
{
    // The captured item stays alive until the queued call has run on the GUI thread, where the
    // data source belongs.
    QMetaObject::invokeMethod(
        this, [this, item] { m_cameraDataSource->removeDiskNotification(item->serialNumber()); }, Qt::QueuedConnection);
}

void CameraDeviceManager::didUpdateDisk(const std::shared_ptr<DiskItem>& item)
{
    QMetaObject::invokeMethod(
        this, [this, item] { m_cameraDataSource->updateDiskNotification(*item); }, Qt::QueuedConnection);
}

void CameraDeviceManager::requestLoadDiveceVideo(const std::shared_ptr<DiskItem>& item)
{
    // The start is announced first, because a camera already loaded is announced again from within
    // addDiskNotification.
    if (m_showInfoDelegate) {
        m_showInfoDelegate->notifyStartCameraLoader();
    }
    qCInfo(lcCameraManager, "**** requestLoadDiveceVideo serialNumber = %s ****", qUtf8Printable(item->serialNumber()));
    m_cameraDataSource->addDiskNotification(*item);
}

QString CameraDeviceManager::authorizationDevicePath(const QString& path)
{
    return m_showInfoDelegate ? m_showInfoDelegate->authorizationPathWindow(path) : QString();
}

void CameraDeviceManager::searchLoadDiveceVideo(const std::shared_ptr<AVCHDFolder>& folder)
{
    if (m_showInfoDelegate) {
        m_showInfoDelegate->notifyStartCameraLoader();
    }
    m_cameraDataSource->addAVCHDNotification(*folder);
}

void CameraDeviceManager::cameraDataSourceAddItem(const std::shared_ptr<cameraMediaItem>& camera)
{
    if (m_showInfoDelegate) {
        m_showInfoDelegate->notifyShowCameraInfomation(camera);
    }
    // Iterates over a copy, so a listener can register or unregister itself during the call
    // without upsetting the loop.
    for (CameraDeviceManagerDelegate* delegate : QList(m_delegateArr)) {
        delegate->notifyMediaVideoAddItem(camera);
    }
}

// Deletions go to the listeners only; the show-info receiver hears of a disk removed during its
// load through notifyCancelCameraLoading.
void CameraDeviceManager::cameraDataSourceDeleteItem(const std::shared_ptr<cameraMediaItem>& camera)
{
    for (CameraDeviceManagerDelegate* delegate : QList(m_delegateArr)) {
        delegate->notifyMediaVideoDeleteItem(camera);
    }
}

void CameraDeviceManager::notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& camera,
                                                const std::shared_ptr<IM_MediaItem>& clip)
{
    for (CameraDeviceManagerDelegate* delegate : QList(m_delegateArr)) {
        delegate->notifyUpdataThumbnail(camera, clip);
    }
}

void CameraDeviceManager::notifyCancelCameraLoading()
{
    if (m_showInfoDelegate) {
        m_showInfoDelegate->notifyCancelCameraLoader();
    }
}
