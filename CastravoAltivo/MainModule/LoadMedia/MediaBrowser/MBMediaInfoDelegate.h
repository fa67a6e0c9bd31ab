#pragma once

#include "Panorel/MediaInfoDelegate.h"
#include "Questrel/ThumbnailTarget.h"

#include <QList>
#include <QMutex>
#include <QSize>

#include <functional>

class SnapshotTask;

// The host's media answers for the media browser: thumbnails through the thumbnail centre, and
// the disc-folder test. Requests wait in arrival order; when a thumbnail of a path is made every
// request for that path completes. GUI thread; the request list is guarded by one lock shared by
// all instances, and tasks are completed outside it.
class MBMediaInfoDelegate : public MediaInfoDelegate, public ThumbnailTarget {
public:
    static constexpr QSize kThumbnailSize{240, 135};
    // Starts a thumbnail of a media path for a target; the thumbnail centre by default.
    using ThumbnailRequester = std::function<void(const QString& mediaPath, ThumbnailTarget* target)>;

    explicit MBMediaInfoDelegate(ThumbnailRequester requester = {});
    ~MBMediaInfoDelegate() override;

    bool mediaInfo(const QString& path, QString* error) override;
    void snapshot(SnapshotTask* task) override;
    bool isDVDFolder(const QString& path) override;

    void onThumbnailEnd(const QString& imagePath, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& imagePath, int64_t time,
                                int64_t programID) override;
    // Completes, in list order, every request waiting for `mediaPath` with the picture.
    void onGetThumbnail(const QString& imagePath, const QString& mediaPath, QSize picSize);

    int pendingCount() const;

private:
    static QMutex s_lock;
    ThumbnailRequester m_requester;
    QList<SnapshotTask*> m_arrSnapshotTasks;
};
