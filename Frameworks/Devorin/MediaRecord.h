#pragma once

#include "Devorin/AsyncTask.h"
#include "Devorin/IMedia.h"
#include "Devorin/IPhoto.h"
#include "Devorin/IVideo.h"

#include <functional>
#include <mutex>

// A library record held in memory: what a backend read from the device, or a new record to be
// written. Writing and thumbnails are hooks the backend sets. Made with std::make_shared (a task
// keeps its record alive). Any thread.
class MediaRecord : public IMedia, public IVideo, public IPhoto, public std::enable_shared_from_this<MediaRecord> {
public:
    // Runs on the device pool; answers an AsyncTaskResult.
    using WriteHook = std::function<int64_t(AsyncTask& task, MediaRecord& record, const QString& localPath)>;
    using ThumbnailHook =
        std::function<int64_t(AsyncTask& task, MediaRecord& record, const QString& localPath, QSize size)>;

    MediaRecord(int64_t id, const QString& path, const MediaTags& tags);

    int64_t Id() const override { return m_id; }
    uint64_t attributes() const override;
    void setAttributes(uint64_t attributes);
    int64_t dbSize() const override;
    void setDbSize(int64_t size);
    QString path() const override { return m_path; }
    MediaTags tags() const override;
    void setTags(const MediaTags& tags) override;
    double duration() const override { return tags().duration; }
    QString UID() const override;
    void setUID(const QString& uid);

    void setWriteHook(WriteHook hook);
    void setThumbnailHook(ThumbnailHook hook);
    std::shared_ptr<IAsyncTask> write(const QString& localPath, IAsyncTaskDelegate* delegate,
                                      const std::any& userState) override;
    std::shared_ptr<IAsyncTask> downloadThumbnail(const QString& localPath, QSize size, IAsyncTaskDelegate* delegate,
                                                  const std::any& userState) override;

private:
    const int64_t m_id;
    const QString m_path;
    mutable std::mutex m_mutex;
    uint64_t m_attributes = 0;
    int64_t m_dbSize = 0;
    MediaTags m_tags;
    QString m_uid;
    WriteHook m_writeHook;
    ThumbnailHook m_thumbnailHook;
};
