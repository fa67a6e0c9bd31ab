/*
 * Loads the clips of one camera through the shared queue and matches them with thumbnails that
 * arrive separately. startLoadDiveceVideo() enqueues the paths; the loader then reports each file,
 * which requests its thumbnail, and finally the whole result, which endLoad() sorts and publishes.
 * A thumbnail may come before or after that point, so early ones wait in m_earlyThumbnails.
 * Cancelled is checked in the callbacks, so late reports cannot revive a cancelled load.
 */
#include "DataModule/CameraDevice/cameraMediaItem.h"

#include "DataModule/CameraDevice/AVCHDFolder.h"
#include "DataModule/CameraDevice/DiskItem.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/ThumbnailCenter.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCamera, "castravo.camera.item")

std::shared_ptr<cameraMediaItem> cameraMediaItem::initWithDiskItem(DiskItem& disk, MediaLoadQueue& queue)
{
    auto camera = std::make_shared<cameraMediaItem>();
    camera->m_volumeName = disk.volumeName();
    camera->m_vendorName = disk.vendorName();
    camera->m_productName = disk.productName();
    camera->m_cameraPath = disk.volumeURL().toLocalFile();
    camera->m_serialNumberID = disk.serialNumber();
    camera->m_videoPathArr = disk.videoPathArr();
    camera->m_queue = &queue;
    return camera;
}

std::shared_ptr<cameraMediaItem> cameraMediaItem::initWithAVCHDItem(const AVCHDFolder& folder, MediaLoadQueue& queue)
{
    auto camera = std::make_shared<cameraMediaItem>();
    // The vendor and volume names stay empty for a folder; the folder name stands in as the
    // product name.
    camera->m_productName = folder.folderName();
    camera->m_cameraPath = folder.AVCHDFolderPath();
    camera->m_serialNumberID = folder.serialNumber();
    camera->m_videoPathArr = folder.videoPathArr();
    camera->m_queue = &queue;
    return camera;
}

cameraMediaItem::~cameraMediaItem()
{
    // The thumbnail centre and the queue were both given a plain pointer to this object, so both
    // must let go of it before it is destroyed.
    if (m_askedForThumbnails) {
        ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
    }
    if (m_queue && m_requestId != 0) {
        m_queue->withdraw(m_requestId);
    }
}

std::shared_ptr<IM_MediaItem> cameraMediaItem::videoItemAtIndex(int32_t index) const
{
    if (index < 0 || index >= m_mediaItemArr.size()) {
        return nullptr;
    }
    return m_mediaItemArr.at(index);
}

void cameraMediaItem::startLoadDiveceVideo()
{
    qCInfo(lcCamera, "Running in cameraMediaItem,'startLoadDiveceVideo'");
    if (!m_queue) {
        qCWarning(lcCamera) << "a camera without a load queue cannot load";
        return;
    }
    // The id is the only handle on an earlier request, so that request is withdrawn before the id
    // is overwritten.
    if (m_requestId != 0) {
        m_queue->withdraw(m_requestId);
    }
    // Also leaves Cancelled, so a cancelled camera can be started again.
    m_loadstart = Loading;
    m_mediaItemArr.clear();
    m_requestOwner = std::make_unique<QObject>();
    MediaLoadQueue::Request request;
    request.files = m_videoPathArr;
    request.fastLoadType = 0;
    request.owner = m_requestOwner.get();
    request.hasOwner = true;
    request.delegate = this;
    request.completion = [this](const QVLoadingInfo&, bool refused) {
        // Cleared first, so that a later cancel or the destructor does not withdraw a request that
        // is over. Clips of an accepted run arrive through mediaLoaderDidEndLoad, not here.
        m_requestId = 0;
        if (refused && m_loadstart != Cancelled) {
            // The loader would not take the run: the camera ends with no clips rather than
            // holding up the cameras behind it.
            qCWarning(lcCamera) << "the loader refused the clips of" << m_serialNumberID;
            endLoad({});
        }
    };
    m_requestId = m_queue->enqueue(std::move(request));
}

void cameraMediaItem::canelLoadDiveceVideo()
{
    qCInfo(lcCamera, "canelLoadDiveceVideo start..");
    // Set before the loader is touched, so that a callback made during the cancel already sees the
    // new state.
    m_loadstart = Cancelled;
    if (m_queue && m_requestId != 0) {
        qCInfo(lcCamera, "canelLoadDiveceVideo do..");
        const uint64_t id = m_requestId;
        m_requestId = 0;
        // The loader is shared: cancelling it while this request is still queued would stop
        // another camera's load.
        if (m_queue->isRunning(id)) {
            m_queue->loader().cancelLoads();
        }
        m_queue->withdraw(id);
    }
    m_requestOwner.reset();
    qCInfo(lcCamera, "canelLoadDiveceVideo end..");
}

void cameraMediaItem::mediaLoaderDidStartLoad(QVMediaLoader*, const QVLoadingInfo&)
{
    qCInfo(lcCamera, "mediaLoaderDidStartLoad..............");
    // A start report that arrives after a cancel must not turn the state back to Loading.
    if (m_loadstart != Cancelled) {
        m_loadstart = Loading;
    }
}

void cameraMediaItem::mediaLoaderDidStartLoadFile(QVMediaLoader*, const QVLoadingInfo& info)
{
    if (info.currentFile.isEmpty() || m_loadstart == Cancelled) {
        return;
    }
    // Tells the destructor that this object is registered as a thumbnail target.
    m_askedForThumbnails = true;
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(info.currentFile, this,
                                                                     QSize(kThumbnailWidth, kThumbnailHeight));
}

void cameraMediaItem::mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info)
{
    if (m_loadstart == Cancelled) {
        return;
    }
    endLoad(info.loadedItems);
}

void cameraMediaItem::endLoad(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    // Reached with the loader's result or, after a refusal, with an empty list; either way the
    // load counts as ended and the delegate is told.
    m_loadstart = Loaded;
    QList<std::shared_ptr<IM_MediaItem>> sorted;
    for (const auto& item : items) {
        // The sort below dereferences each item, so nulls are dropped here.
        if (item) {
            sorted << item;
        }
    }
    // Clips with the same creation time keep the order in which the loader gave them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->createAt() < b->createAt(); });
    for (const auto& clip : sorted) {
        const auto early = m_earlyThumbnails.constFind(clip->mediaPath());
        if (early != m_earlyThumbnails.constEnd()) {
            applyThumbnail(*clip, *early);
        }
    }
    // Drops what is left over too, such as pictures of files that yielded no clip.
    m_earlyThumbnails.clear();
    m_mediaItemArr = sorted;
    // Comes last, so the delegate finds the sorted clips with their early thumbnails in place.
    if (m_delegate) {
        m_delegate->notifyLoadVideoEnd(this);
    }
}

void cameraMediaItem::applyThumbnail(IM_MediaItem& clip, const QString& thumbnailPath)
{
    // The path and the image are set together or not at all: a missing or unreadable file leaves
    // the clip as it was.
    if (thumbnailPath.isEmpty() || !QFileInfo::exists(thumbnailPath)) {
        return;
    }
    const QImage image(thumbnailPath);
    if (image.isNull()) {
        return;
    }
    clip.setThumbnailPath(thumbnailPath);
    clip.setImage(image);
}

void cameraMediaItem::onThumbnailEnd(const QString&, int64_t, int64_t)
{
    // Answers come with their media path through onThumbnailEndForMedia.
}

void cameraMediaItem::onThumbnailEndForMedia(const QString& mediaPath, const QString& path, int64_t, int64_t)
{
    if (m_loadstart == Cancelled) {
        return;
    }
    const auto clip = std::find_if(m_mediaItemArr.cbegin(), m_mediaItemArr.cend(),
                                   [&](const auto& item) { return item->mediaPath() == mediaPath; });
    if (clip == m_mediaItemArr.cend()) {
        // Still loading: the picture is given to the clip when the load ends.
        m_earlyThumbnails.insert(mediaPath, path);
        return;
    }
    if (path.isEmpty()) {
        qCWarning(lcCamera) << "no thumbnail for" << mediaPath;
        return;
    }
    applyThumbnail(**clip, path);
    if (m_delegate) {
        m_delegate->notifyUpdataThumbnail(this, *clip);
    }
}
