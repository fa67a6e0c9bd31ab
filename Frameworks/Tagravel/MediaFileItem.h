#pragma once

#include "Tagravel/MediaFileItemDelegate.h"
#include "Tagravel/MediaMetaData.h"

#include <QString>

#include <atomic>
#include <memory>

class MediaFileError;
class TagravelWorker;

// One file whose tags are read and written through the tag service. Made by
// `MediaMetaManager::loadMediaItem`; used on the GUI thread. Reads and saves run on the
// manager's serial worker, so those of one item keep their order; results reach the delegate on
// the GUI thread (MediaFileItemDelegate).
class MediaFileItem : public std::enable_shared_from_this<MediaFileItem> {
    struct Key {};

public:
    MediaFileItem(Key, std::weak_ptr<TagravelWorker> worker, const QString& path);

    QString path() const { return m_path; }

    // Not owned; see MediaFileItemDelegate for how long messages arrive.
    void setDelegate(MediaFileItemDelegate* delegate);
    MediaFileItemDelegate* delegate() const { return m_delegate; }

    void readMetaInfo();
    // Writes `metaData()` as it is now: the record is copied here, on the calling thread.
    void saveMetaInfo();

    // The file's record once a read has finished (null before). Later reads refresh this same
    // object (while the file keeps its type), so whoever edits it keeps editing the current one.
    std::shared_ptr<MediaMetaData> metaData() const { return m_metaData; }

private:
    friend class MediaMetaManager;

    void markRemoved() { m_removed = true; }
    bool post(const std::function<void()>& job);
    // Runs `message` on the GUI thread unless the item was removed or the delegate is gone.
    void deliver(std::function<void(MediaFileItem&, MediaFileItemDelegate&)> message);
    void deliverFailure(const MediaFileError& error);
    void install(const std::shared_ptr<MediaMetaData>& record);

    const QString m_path;
    const std::weak_ptr<TagravelWorker> m_worker;
    std::atomic<bool> m_removed = false;
    MediaFileItemDelegate* m_delegate = nullptr;
    std::weak_ptr<char> m_delegateAlive;
    std::shared_ptr<MediaMetaData> m_metaData;
};
