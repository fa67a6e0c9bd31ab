/*
 * Guards a record's changeable fields with one mutex and runs its device work as tasks. `write`
 * and `downloadThumbnail` take the same path: copy the hook under the lock, then start a task that
 * calls the copy unlocked, so a hook may use the record's getters and setters.
 */
#include "Devorin/MediaRecord.h"

// The database size starts as the tags' file size, but the two are separate from then on:
// `setDbSize` leaves the tags alone and `setTags` leaves the size alone.
MediaRecord::MediaRecord(int64_t id, const QString& path, const MediaTags& tags)
    : m_id(id), m_path(path), m_dbSize(tags.filesize), m_tags(tags)
{
}

uint64_t MediaRecord::attributes() const
{
    std::lock_guard lock(m_mutex);
    return m_attributes;
}

void MediaRecord::setAttributes(uint64_t attributes)
{
    std::lock_guard lock(m_mutex);
    m_attributes = attributes;
}

int64_t MediaRecord::dbSize() const
{
    std::lock_guard lock(m_mutex);
    return m_dbSize;
}

void MediaRecord::setDbSize(int64_t size)
{
    std::lock_guard lock(m_mutex);
    m_dbSize = size;
}

MediaTags MediaRecord::tags() const
{
    std::lock_guard lock(m_mutex);
    return m_tags;
}

// Replaces all tags at once; to change one, start from the copy that `tags()` returns.
void MediaRecord::setTags(const MediaTags& tags)
{
    std::lock_guard lock(m_mutex);
    m_tags = tags;
}

QString MediaRecord::UID() const
{
    std::lock_guard lock(m_mutex);
    return m_uid;
}

void MediaRecord::setUID(const QString& uid)
{
    std::lock_guard lock(m_mutex);
    m_uid = uid;
}

// A task already started keeps the hook it copied; the new one serves later calls.
void MediaRecord::setWriteHook(WriteHook hook)
{
    std::lock_guard lock(m_mutex);
    m_writeHook = std::move(hook);
}

void MediaRecord::setThumbnailHook(ThumbnailHook hook)
{
    std::lock_guard lock(m_mutex);
    m_thumbnailHook = std::move(hook);
}

std::shared_ptr<IAsyncTask> MediaRecord::write(const QString& localPath, IAsyncTaskDelegate* delegate,
                                               const std::any& userState)
{
    (void)userState;
    WriteHook hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_writeHook;
    }
    // No hook gives a null pointer, not a failed task, so callers must check before using the
    // result.
    if (!hook) {
        return nullptr;
    }
    // Holding `self` keeps the record alive while the hook uses it by reference.
    return AsyncTask::start(
        [self = shared_from_this(), hook, localPath](AsyncTask& task) { return hook(task, *self, localPath); },
        delegate);
}

std::shared_ptr<IAsyncTask> MediaRecord::downloadThumbnail(const QString& localPath, QSize size,
                                                           IAsyncTaskDelegate* delegate, const std::any& userState)
{
    (void)userState;
    ThumbnailHook hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_thumbnailHook;
    }
    if (!hook) {
        return nullptr;
    }
    return AsyncTask::start([self = shared_from_this(), hook, localPath,
                             size](AsyncTask& task) { return hook(task, *self, localPath, size); },
                            delegate);
}
