#pragma once

#include "Questrel/QVMediaLoaderDelegate.h"
#include "Questrel/ThumbnailTarget.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class AVCHDFolder;
class DiskItem;
class IM_MediaItem;
class MediaLoadQueue;
class cameraMediaItem;

// Receiver of a camera's load, called on the GUI thread. Not owned; every message is optional.
class cameraMediaItemDelegate {
public:
    virtual ~cameraMediaItemDelegate() = default;
    virtual void notifyLoadVideoEnd(cameraMediaItem* camera) { (void)camera; }
    virtual void notifyUpdataThumbnail(cameraMediaItem* camera, const std::shared_ptr<IM_MediaItem>& clip)
    {
        (void)camera;
        (void)clip;
    }
};

// One camcorder disk or AVCHD folder: the clip paths found on it, its load state and, once
// loaded, its clips sorted by creation time with their thumbnails. Loads go through the media
// load queue, so a camera never waits in a loop for the shared loader. GUI thread.
class cameraMediaItem : public QVMediaLoaderDelegate, public ThumbnailTarget {
public:
    enum LoadState : int32_t { Waiting = 1, Loading = 2, Loaded = 3, Cancelled = 4 };
    static constexpr int kThumbnailWidth = 240;
    static constexpr int kThumbnailHeight = 135;

    // An entry with names only, for lists that show cameras.
    cameraMediaItem() = default;
    // Both in state 1; `queue` (not owned) serves the load and must outlive the camera.
    static std::shared_ptr<cameraMediaItem> initWithDiskItem(DiskItem& disk, MediaLoadQueue& queue);
    static std::shared_ptr<cameraMediaItem> initWithAVCHDItem(const AVCHDFolder& folder, MediaLoadQueue& queue);
    ~cameraMediaItem() override;
    cameraMediaItem(const cameraMediaItem&) = delete;
    cameraMediaItem& operator=(const cameraMediaItem&) = delete;

    // Queues the load of the clips; state 2.
    void startLoadDiveceVideo();
    // State 4; a load that holds the shared loader is cancelled, one still queued is dropped.
    void canelLoadDiveceVideo();

    int32_t loadstart() const { return m_loadstart; }
    int32_t videoItemCount() const { return static_cast<int32_t>(m_mediaItemArr.size()); }
    // Null outside 0 .. count - 1.
    std::shared_ptr<IM_MediaItem> videoItemAtIndex(int32_t index) const;
    const QList<std::shared_ptr<IM_MediaItem>>& mediaItemArr() const { return m_mediaItemArr; }
    QStringList videoPathArr() const { return m_videoPathArr; }
    // Clips given as they are, for an entry shown without a load (previews, lists of cameras); state 3.
    void setLoadedClips(const QList<std::shared_ptr<IM_MediaItem>>& clips)
    {
        m_mediaItemArr = clips;
        m_loadstart = Loaded;
    }

    cameraMediaItemDelegate* delegate() const { return m_delegate; }
    void setDelegate(cameraMediaItemDelegate* delegate) { m_delegate = delegate; }

    QString productName() const { return m_productName; }
    void setProductName(const QString& name) { m_productName = name; }
    // May be empty.
    QString vendorName() const { return m_vendorName; }
    void setVendorName(const QString& name) { m_vendorName = name; }
    QString volumeName() const { return m_volumeName; }
    QString cameraPath() const { return m_cameraPath; }
    // Identifies the camera: the disk's volume path or the folder path.
    QString serialNumberID() const { return m_serialNumberID; }
    void setSerialNumberID(const QString& serial) { m_serialNumberID = serial; }

    // QVMediaLoaderDelegate
    void mediaLoaderDidStartLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override;
    void mediaLoaderDidStartLoadFile(QVMediaLoader* loader, const QVLoadingInfo& info) override;
    void mediaLoaderDidEndLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override;
    // ThumbnailTarget
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& path, int64_t time,
                                int64_t programID) override;

private:
    void endLoad(const QList<std::shared_ptr<IM_MediaItem>>& items);
    static void applyThumbnail(IM_MediaItem& clip, const QString& thumbnailPath);

    int32_t m_loadstart = Waiting;
    QString m_productName;
    QString m_vendorName;
    QString m_volumeName;
    QString m_cameraPath;
    QString m_serialNumberID;
    QStringList m_videoPathArr;
    QList<std::shared_ptr<IM_MediaItem>> m_mediaItemArr;
    // Thumbnails that came before their clip was loaded, by media path.
    QHash<QString, QString> m_earlyThumbnails;
    MediaLoadQueue* m_queue = nullptr;
    uint64_t m_requestId = 0;
    bool m_askedForThumbnails = false;
    // Owns the queued request: withdrawn with the camera.
    std::unique_ptr<QObject> m_requestOwner;
    cameraMediaItemDelegate* m_delegate = nullptr;
};
