/*
 * Turns the media browser's snapshot requests into thumbnail requests and hands the finished
 * pictures back. A task is listed first and its path requested afterwards; an arriving thumbnail
 * is matched to the waiting tasks by media path. The list is touched only under the lock, while
 * the requester and the tasks are called after its release.
 */
#include "MainModule/LoadMedia/MediaBrowser/MBMediaInfoDelegate.h"

#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Panorel/SnapshotTask.h"
#include "Questrel/ThumbnailCenter.h"

#include "Basterra/IM_Logger.h"

#include <QMutexLocker>

#include <exception>

QMutex MBMediaInfoDelegate::s_lock;

MBMediaInfoDelegate::MBMediaInfoDelegate(ThumbnailRequester requester) : m_requester(std::move(requester))
{
    if (!m_requester) {
        m_requester = [](const QString& mediaPath, ThumbnailTarget* target) {
            ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(mediaPath, target);
        };
    }
}

MBMediaInfoDelegate::~MBMediaInfoDelegate()
{
    // Done while the object is still whole, so that the centre holds no pointer to a destroyed
    // target.
    ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
}

bool MBMediaInfoDelegate::mediaInfo(const QString&, QString*)
{
    return false;
}

void MBMediaInfoDelegate::snapshot(SnapshotTask* task)
{
    if (!task) {
        return;
    }
    QString mediaPath;
    {
        QMutexLocker lock(&s_lock);
        // A task that already waits is neither listed nor requested a second time.
        if (m_arrSnapshotTasks.contains(task)) {
            return;
        }
        // Listed before the request goes out, so that an answer given during the requester call
        // already finds it.
        m_arrSnapshotTasks.append(task);
        mediaPath = task->urlString();
    }
    m_requester(mediaPath, this);
}

bool MBMediaInfoDelegate::isDVDFolder(const QString& path)
{
    return IsDVDFolder(path);
}

void MBMediaInfoDelegate::onThumbnailEnd(const QString&, int64_t, int64_t)
{
    // The centre always answers with the media path (onThumbnailEndForMedia); without it no request
    // can be matched.
}

void MBMediaInfoDelegate::onThumbnailEndForMedia(const QString& mediaPath, const QString& imagePath, int64_t, int64_t)
{
    if (!imagePath.isEmpty()) {
        onGetThumbnail(imagePath, mediaPath, kThumbnailSize);
    }
}

void MBMediaInfoDelegate::onGetThumbnail(const QString& imagePath, const QString& mediaPath, QSize)
{
    if (mediaPath.isEmpty()) {
        return;
    }
    // Matches are moved out first because the mutex is not recursive: a task that asked for a new
    // snapshot from workDidDone would block on it. With tasks waiting for a, b and a, a picture of
    // a completes the first and third and leaves b.
    QList<SnapshotTask*> done;
    {
        QMutexLocker lock(&s_lock);
        for (auto it = m_arrSnapshotTasks.begin(); it != m_arrSnapshotTasks.end();) {
            if ((*it)->urlString() == mediaPath) {
                done.append(*it);
                it = m_arrSnapshotTasks.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (SnapshotTask* task : done) {
        // A task that throws is logged and does not cost the others their picture.
        try {
            task->workDidDone(imagePath);
        } catch (const std::exception& error) {
            IM_Logger::share().logError("media browser snapshot of %s: %s", qUtf8Printable(mediaPath), error.what());
        }
    }
}

int MBMediaInfoDelegate::pendingCount() const
{
    QMutexLocker lock(&s_lock);
    return int(m_arrSnapshotTasks.size());
}
