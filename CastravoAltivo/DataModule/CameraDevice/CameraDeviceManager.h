#pragma once

#include "DataModule/CameraDevice/AVCHDFolder.h"
#include "DataModule/CameraDevice/CameraDataSourceDelegate.h"
#include "DataModule/CameraDevice/DiskItem.h"
#include "DataModule/CameraDevice/DiskListener.h"
#include "DataModule/CameraDevice/DiskListenerDelegate.h"
#include "Foundation/CocoaControl/View/ICameraDeviceSource.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"

#include <QList>
#include <QObject>

#include <memory>

class AVCHDDiskFilter;
class CameraDataSource;
class CameraDeviceShowInfoDelegate;
class MediaLoadQueue;

// The hub of camcorder import: watches the disks through an AVCHD filter, searches camcorder
// volumes and folders for clips, hands them to the camera data source and passes its events on
// to one show-info receiver and to the camera listeners.
//
// Threads: the filter's reports (didAddDisk and so on) come on the listener thread, where a
// disk's clip search runs; everything else, the public operations included, is GUI thread only.
class CameraDeviceManager : public QObject,
                            public DiskListenerDelegate,
                            public DiskItemDelegate,
                            public AVCHDFolderDelegate,
                            public CameraDataSourceDelegate,
                            public ICameraDeviceSource,
                            public IAVCHDFolderHandler {
    Q_OBJECT
public:
    // The one manager of the application, over udev and the shared load queue; made on the first
    // call (GUI thread) and never destroyed.
    static CameraDeviceManager& sharedCameraDeviceManager();

    // A manager over its own disk source and load queue, for tests; `queue` must outlive it.
    CameraDeviceManager(DiskListener::SourceFactory sourceFactory, MediaLoadQueue& queue, QObject* parent = nullptr);
    ~CameraDeviceManager() override;

    // True for an existing folder named AVCHD (any case), or holding an entry so named one or
    // two levels down.
    static bool isAVCHDFolderPath(const QString& path);

    // IAVCHDFolderHandler
    bool isAVCHDFolder(const QString& path) override { return isAVCHDFolderPath(path); }
    void addAVCHDFolder(const QString& path) override;
    void deleteAVCHDFolder(const QString& path);

    // ICameraDeviceSource
    int32_t cameraMediaItemCount() const override;
    std::shared_ptr<cameraMediaItem> cameraMediaItemAtIndex(int32_t index) const override;
    void addDelegate(CameraDeviceManagerDelegate* delegate) override;
    void deleteDelegate(CameraDeviceManagerDelegate* delegate) override;
    void showCameraInfoForID(const QString& serialNumberID) override;

    // Not owned; the receiver clears it before it goes away.
    void setShowInfoDelegate(CameraDeviceShowInfoDelegate* delegate) { m_showInfoDelegate = delegate; }
    CameraDeviceShowInfoDelegate* showInfoDelegate() const { return m_showInfoDelegate; }
    void cancelLoadCameraMediaVideo();

    DiskListener& listener() { return m_listener; }
    CameraDataSource& cameraDataSource() { return *m_cameraDataSource; }

    // From the filter (listener thread).
    void didAddDisk(const std::shared_ptr<DiskItem>& item) override;
    void didRemoveDisk(const std::shared_ptr<DiskItem>& item) override;
    void didUpdateDisk(const std::shared_ptr<DiskItem>& item) override;
    // DiskItemDelegate, AVCHDFolderDelegate (GUI thread).
    void requestLoadDiveceVideo(const std::shared_ptr<DiskItem>& item) override;
    QString authorizationDevicePath(const QString& path) override;
    void searchLoadDiveceVideo(const std::shared_ptr<AVCHDFolder>& folder) override;
    // CameraDataSourceDelegate (GUI thread).
    void cameraDataSourceAddItem(const std::shared_ptr<cameraMediaItem>& camera) override;
    void cameraDataSourceDeleteItem(const std::shared_ptr<cameraMediaItem>& camera) override;
    void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& camera,
                               const std::shared_ptr<IM_MediaItem>& clip) override;
    void notifyCancelCameraLoading() override;

private:
    DiskListener m_listener;
    std::unique_ptr<CameraDataSource> m_cameraDataSource;
    std::unique_ptr<AVCHDDiskFilter> m_avchdFilter;
    std::shared_ptr<AVCHDFolder> m_folder;
    QList<CameraDeviceManagerDelegate*> m_delegateArr;
    CameraDeviceShowInfoDelegate* m_showInfoDelegate = nullptr;
};
