#pragma once

#include "Tagravel/MediaFileItem.h"

#include <QString>

#include <memory>
#include <mutex>

class TagravelWorker;

// The tag service: makes file items and runs their reads and saves on one serial worker.
// Called on the GUI thread.
class MediaMetaManager {
public:
    static MediaMetaManager& share();

    MediaMetaManager();
    // Stops the worker after the job it runs; queued work is dropped.
    ~MediaMetaManager();
    MediaMetaManager(const MediaMetaManager&) = delete;
    MediaMetaManager& operator=(const MediaMetaManager&) = delete;

    // Starts the worker; true once it runs (also when it already did).
    bool startService();
    // Stops the worker: later reads and saves fail with code 0.
    void stopService();

    // A new item for the file at `path`; null for an empty path or a folder. The file need not
    // exist: reading it then fails with code 1.
    std::shared_ptr<MediaFileItem> loadMediaItem(const QString& path);
    // The service forgets the item: no message reaches its delegate any more.
    void removeMediaItem(const std::shared_ptr<MediaFileItem>& item);

private:
    std::mutex m_mutex;
    std::shared_ptr<TagravelWorker> m_worker;
};
