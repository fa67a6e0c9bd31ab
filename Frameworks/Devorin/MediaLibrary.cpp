/*
 * Keeps media items and folders in locked lists and runs the backend's functions that create, load
 * and commit them. Hooks are copied under the lock and called after it is released, because
 * std::mutex is not recursive and a hook that calls back into the same object would otherwise
 * deadlock. Loading and committing run as tasks, or answer an already finished, successful task
 * when no backend function is set.
 */
#include "Devorin/MediaLibrary.h"

#include <QDir>

int64_t MediaCollection::count() const
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

std::shared_ptr<IMedia> MediaCollection::item(int64_t index) const
{
    std::lock_guard lock(m_mutex);
    // The range check and the read share one lock, so the list cannot shrink between them. An
    // index outside the list gives null.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

std::shared_ptr<IMedia> MediaCollection::addByName(const QString& name, uint64_t category)
{
    AddByName hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_addByName;
    }
    // Without a hook, or when the hook makes nothing, the list stays as it is and the caller gets
    // null. `append` takes the lock itself, so it must be called with the lock released.
    auto record = hook ? hook(name, category) : nullptr;
    if (record) {
        append(record);
    }
    return record;
}

std::shared_ptr<IMedia> MediaCollection::addByPath(const QString& devicePath)
{
    AddByPath hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_addByPath;
    }
    auto record = hook ? hook(devicePath) : nullptr;
    if (record) {
        append(record);
    }
    return record;
}

void MediaCollection::setItems(const QList<std::shared_ptr<IMedia>>& items)
{
    std::lock_guard lock(m_mutex);
    m_items = items;
}

void MediaCollection::append(const std::shared_ptr<IMedia>& item)
{
    std::lock_guard lock(m_mutex);
    m_items.append(item);
}

void MediaCollection::setAddHooks(AddByName byName, AddByPath byPath)
{
    std::lock_guard lock(m_mutex);
    m_addByName = std::move(byName);
    m_addByPath = std::move(byPath);
}

MediaFolder::MediaFolder(const QString& path, uint64_t category) : m_path(path), m_category(category) {}

int64_t FolderCollection::count() const
{
    std::lock_guard lock(m_mutex);
    return m_folders.size();
}

std::shared_ptr<IMediaFolder> FolderCollection::item(int64_t index) const
{
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < m_folders.size() ? m_folders.at(index) : nullptr;
}

std::shared_ptr<IMediaFolder> FolderCollection::findByPath(const QString& path) const
{
    // Both sides are cleaned before comparing, so "/a//b/" finds a folder stored as "/a/b". The
    // comparison is case-sensitive.
    const QString wanted = QDir::cleanPath(path);
    std::lock_guard lock(m_mutex);
    for (const auto& folder : m_folders) {
        if (QDir::cleanPath(folder->path()) == wanted) {
            return folder;
        }
    }
    return nullptr;
}

std::shared_ptr<IMediaFolder> FolderCollection::addByPath(const QString& path, uint64_t category)
{
    if (path.isEmpty()) {
        return nullptr;
    }
    // A folder already listed is returned with the category it has; the `category` passed in is
    // then ignored and the setup does not run again.
    if (auto existing = findByPath(path)) {
        return existing;
    }
    auto folder = std::make_shared<MediaFolder>(QDir::cleanPath(path), category);
    FolderSetup setup;
    {
        std::lock_guard lock(m_mutex);
        setup = m_setup;
        m_folders.append(folder);
    }
    // Runs unlocked so that the setup may use this collection. The folder is already listed by
    // now, so other threads can see it before its setup is done.
    if (setup) {
        setup(*folder);
    }
    return folder;
}

void FolderCollection::setFolders(const QList<std::shared_ptr<MediaFolder>>& folders)
{
    std::lock_guard lock(m_mutex);
    m_folders = folders;
}

// Takes effect for folders that `addByPath` creates from now on; those already listed are not set
// up again.
void FolderCollection::setFolderSetup(FolderSetup setup)
{
    std::lock_guard lock(m_mutex);
    m_setup = std::move(setup);
}

MediaLibrary::MediaLibrary(Loader loader) : m_loader(std::move(loader)) {}

std::shared_ptr<IAsyncTask> MediaLibrary::load(const std::any& callback, const std::any& userState)
{
    (void)callback, (void)userState;
    if (!m_loader) {
        m_syncState.store(kSyncStateSynchronised);
        return AsyncTask::finished(AsyncTaskResultSucceeded);
    }
    // The task holds a shared pointer to the library, which keeps it alive until the loader
    // returns. This needs a library already owned by a shared_ptr.
    return AsyncTask::start([self = shared_from_this()](AsyncTask&) {
        if (!self->m_loader(*self)) {
            return int64_t(AsyncTaskResultFailed);
        }
        // Stored after the loader has returned true, so the state does not announce content that
        // is still being filled in.
        self->m_syncState.store(kSyncStateSynchronised);
        return int64_t(AsyncTaskResultSucceeded);
    });
}

void MediaLibrary::setTransactionHooks(std::function<void()> begin, Committer commit)
{
    std::lock_guard lock(m_mutex);
    m_begin = std::move(begin);
    m_commit = std::move(commit);
}

void MediaLibrary::beginTransaction()
{
    std::function<void()> begin;
    {
        std::lock_guard lock(m_mutex);
        begin = m_begin;
    }
    if (begin) {
        begin();
    }
}

std::shared_ptr<IAsyncTask> MediaLibrary::commit(const std::any& callback, const std::any& userState)
{
    (void)callback, (void)userState;
    Committer commit;
    {
        std::lock_guard lock(m_mutex);
        commit = m_commit;
    }
    if (!commit) {
        return AsyncTask::finished(AsyncTaskResultSucceeded);
    }
    // The task carries its own copy of the committer and not the library, so later hook changes do
    // not affect it. The committer's return value becomes the task's result.
    return AsyncTask::start([commit](AsyncTask&) { return commit(); });
}
