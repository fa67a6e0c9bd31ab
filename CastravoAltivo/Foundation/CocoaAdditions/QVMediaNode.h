#pragma once

#include "Devorin/IAsyncTask.h"
#include "Devorin/IMedia.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QString>

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>

// One item of the device and camcorder browsers: what the lists, the thumbnail grid and the copy
// step need to know of a video or photo, where its local copy and its thumbnail go, its selection
// and copy progress. Shared by its album and the lists (std::shared_ptr).
//
// Threads: the object fields are read and written whole under the node's lock; `exportProgress`
// is written by the copy task's thread (as its IAsyncTaskDelegate) and read on the GUI thread; the
// other scalars belong to the GUI thread.
class QVMediaNode : public IAsyncTaskDelegate {
public:
    // The image-browser representation type of `imageRepresentation`: a file path.
    static inline const QString kPathRepresentationType = QStringLiteral("IKImageBrowserPathRepresentationType");
    // The folder under the artwork folder that holds a node's thumbnail, beside its local copy.
    static inline const QString kThumbnailFolderName = QStringLiteral("Thumbnail");

    QVMediaNode() = default;

    // A node filled from a device media object, with its local paths; null for a null object.
    static std::shared_ptr<QVMediaNode> createWithIMedia(const std::shared_ptr<IMedia>& media,
                                                         const QString& serialNumber);

    // The folder of local copies and thumbnails, "<application cache>/Album Artwork"; empty when
    // the cache folder cannot be made.
    static QString defaultArtworkDirectory();

    // Fills `localPath` and `artworkPath` where they are empty; a thumbnail already on disk is
    // loaded into `artworkImage`.
    void generateMediaNodePath();
    // "<artwork folder>/<serial>/Video/<key>/<title>.<extension>", the folders made; null when the
    // source is not a device media object or the folder cannot be made. Every component is made a
    // safe file name first, so no title, serial or identifier leads outside the artwork folder.
    QString generateUniquePath(const QString& extension) const;
    // Where the thumbnail goes: "<key folder>/Thumbnail/<title>.jpg", never the local copy's path.
    QString generateThumbnailPath() const;

    // IAsyncTaskDelegate (the copy task's thread).
    void asyncTaskProgressChanged(IAsyncTask* task, int32_t progress) override;
    void asyncTaskFinished(IAsyncTask* task) override;

    // Image-browser item.
    QString imageUID() const { return imageRepresentation(); }
    QString imageRepresentationType() const { return kPathRepresentationType; }
    // `artworkPath` when that file exists, else the "VideoIcon.jpg" resource.
    QString imageRepresentation() const;
    QString imageTitle() const { return title(); }
    bool isSelectable() const { return true; }
    void print() const {}

    int64_t mediaID() const;
    void setMediaID(int64_t id);
    QString title() const;
    void setTitle(const QString& title);
    int64_t size() const { return m_size; }
    void setSize(int64_t size) { m_size = size; }
    // Seconds.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    QDateTime dateModify() const;
    void setDateModify(const QDateTime& date);
    QString devicePath() const;
    void setDevicePath(const QString& path);
    QString localPath() const;
    void setLocalPath(const QString& path);
    QString artworkPath() const;
    void setArtworkPath(const QString& path);
    bool isiOSItem() const { return m_isiOSItem; }
    void setIsiOSItem(bool value) { m_isiOSItem = value; }
    bool isLivePhoto() const { return m_isLivePhoto; }
    void setIsLivePhoto(bool value) { m_isLivePhoto = value; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool value) { m_isSelected = value; }
    int32_t exportProgress() const { return m_exportProgress.load(); }
    void setExportProgress(int32_t progress) { m_exportProgress.store(progress); }
    // The source: a std::shared_ptr<IMedia> for device media, the probed media item for camcorder
    // clips.
    std::any mediaItem() const;
    void setMediaItem(const std::any& item);
    // The source as a device media object, or null.
    std::shared_ptr<IMedia> deviceMedia() const;
    QImage artworkImage() const;
    void setArtworkImage(const QImage& image);
    QString serialNumber() const;
    void setSerialNumber(const QString& serial);

private:
    // "<artwork folder>/<serial>/Video/<key>", or null without a device media object.
    QString keyFolder() const;

    mutable QMutex m_mutex;
    int64_t m_mediaID = 0;
    QString m_title;
    int64_t m_size = 0;
    double m_duration = 0;
    QDateTime m_dateModify;
    QString m_devicePath;
    QString m_localPath;
    QString m_artworkPath;
    bool m_isiOSItem = false;
    bool m_isLivePhoto = false;
    bool m_isSelected = false;
    std::atomic<int32_t> m_exportProgress{0};
    std::any m_mediaItem;
    QImage m_artworkImage;
    QString m_serialNumber;
};
