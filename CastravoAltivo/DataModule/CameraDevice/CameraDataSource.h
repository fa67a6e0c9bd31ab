#pragma once

#include "DataModule/CameraDevice/cameraMediaItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class AVCHDFolder;
class CameraDataSourceDelegate;
class DiskItem;
class MediaLoadQueue;

// The cameras of the camcorder import and their loads, one camera at a time. Seen from outside,
// the cameras are the loaded ones (in order of completion) followed by those still waiting (in
// order of arrival, cancelled ones included). GUI thread only.
class CameraDataSource : public QObject, public cameraMediaItemDelegate {
    Q_OBJECT
public:
    // `queue` serves the loads and must outlive the data source.
    explicit CameraDataSource(MediaLoadQueue& queue, QObject* parent = nullptr);
    ~CameraDataSource() override;

    // Not owned; must outlive the data source or be cleared first.
    void setDelegate(CameraDataSourceDelegate* delegate) { m_delegate = delegate; }
    CameraDataSourceDelegate* delegate() const { return m_delegate; }

    void addDiskNotification(DiskItem& disk);
    void addAVCHDNotification(const AVCHDFolder& folder);
    void removeDiskNotification(const QString& serialNumber);
    void deleteAVCHDNotification(const QString& serialNumber);
    void updateDiskNotification(DiskItem& disk);

    int32_t cameraMediaItemCount() const;
    std::shared_ptr<cameraMediaItem> cameraMediaItemAtIndex(int32_t index) const;
    // Cancels every waiting camera; they stay, cancelled, among the cameras.
    void cancelLoadCameraMediaVideo();
    // Starts the first waiting camera unless one is loading.
    void selectDiveceVideoLoad();

    // cameraMediaItemDelegate
    void notifyLoadVideoEnd(cameraMediaItem* camera) override;
    void notifyUpdataThumbnail(cameraMediaItem* camera, const std::shared_ptr<IM_MediaItem>& clip) override;

private:
    std::shared_ptr<cameraMediaItem> waiting(const QString& serial) const;
    std::shared_ptr<cameraMediaItem> loaded(const QString& serial) const;
    // Removes the loaded camera of that serial, telling the delegate.
    void forgetLoaded(const QString& serialNumber);
    std::shared_ptr<cameraMediaItem> find(const cameraMediaItem* camera) const;
    // A cancelled camera gives way to its disk or folder when it is reported again.
    bool announceKnown(const QString& serial);
    void addCamera(const std::shared_ptr<cameraMediaItem>& camera);
    void dropWaiting(const std::shared_ptr<cameraMediaItem>& camera);

    MediaLoadQueue& m_queue;
    QList<std::shared_ptr<cameraMediaItem>> m_waitDecoderArr;
    QList<std::shared_ptr<cameraMediaItem>> m_cameraMediaItemArr;
    CameraDataSourceDelegate* m_delegate = nullptr;
};
