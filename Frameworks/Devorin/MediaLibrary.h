/*
 * Builds a small tree behind the media manager interfaces: a library owns one folder collection
 * and one music collection, and each folder owns an item collection. Readers reach them through
 * `folders`, `musics` and `items`, while a backend uses `folderCollection`, `musicCollection` and
 * `collection`, which return the same objects with their setters. A backend installs its hooks
 * first; `load` then hands the library to the Loader to be filled. The pointers handed out share
 * ownership, so a collection can outlive its library.
 */
#pragma once

#include "Devorin/AsyncTask.h"
#include "Devorin/IMediaManager.h"

#include <QList>

#include <atomic>
#include <functional>
#include <mutex>

// In-memory collections and libraries that backends fill from what they read off a device.
// Any thread; each guards itself with its own lock.

class MediaCollection : public IMediaCollection {
public:
    using AddByName = std::function<std::shared_ptr<IMedia>(const QString& name, uint64_t category)>;
    using AddByPath = std::function<std::shared_ptr<IMedia>(const QString& devicePath)>;

    // `count` and `item` lock separately, so the list may change between the two calls: a loop
    // over the indexes must be ready for a null item.
    int64_t count() const override;
    std::shared_ptr<IMedia> item(int64_t index) const override;
    std::shared_ptr<IMedia> addByName(const QString& name, uint64_t category) override;
    std::shared_ptr<IMedia> addByPath(const QString& devicePath) override;

    // Replaces the whole list, while `append` adds at the end; neither looks for duplicates or
    // null items.
    void setItems(const QList<std::shared_ptr<IMedia>>& items);
    void append(const std::shared_ptr<IMedia>& item);
    // How new records are made; without a hook the collection makes none.
    void setAddHooks(AddByName byName, AddByPath byPath);

private:
    // Guards the list and both hooks; mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<IMedia>> m_items;
    AddByName m_addByName;
    AddByPath m_addByPath;
};

// The path, the category and the collection pointer are set at construction and not changed
// afterwards, so they are read without a lock; the collection locks its own content.
class MediaFolder : public IMediaFolder {
public:
    MediaFolder(const QString& path, uint64_t category);

    QString path() const override { return m_path; }
    uint64_t category() const override { return m_category; }
    std::shared_ptr<IMediaCollection> items() const override { return m_items; }
    std::shared_ptr<MediaCollection> collection() const { return m_items; }

private:
    const QString m_path;
    const uint64_t m_category;
    std::shared_ptr<MediaCollection> m_items = std::make_shared<MediaCollection>();
};

class FolderCollection : public IFolderCollection {
public:
    // Makes the collection of a folder added with addByPath (the new folder's records).
    using FolderSetup = std::function<void(MediaFolder& folder)>;

    int64_t count() const override;
    std::shared_ptr<IMediaFolder> item(int64_t index) const override;
    std::shared_ptr<IMediaFolder> findByPath(const QString& path) const override;
    std::shared_ptr<IMediaFolder> addByPath(const QString& path, uint64_t category) override;

    // Takes the folders as they are: no FolderSetup runs and paths are not cleaned, though
    // `findByPath` still matches them because it cleans both sides.
    void setFolders(const QList<std::shared_ptr<MediaFolder>>& folders);
    void setFolderSetup(FolderSetup setup);

private:
    mutable std::mutex m_mutex;
    // Holds the concrete type, so that a FolderSetup can reach the folder's `collection()`.
    QList<std::shared_ptr<MediaFolder>> m_folders;
    FolderSetup m_setup;
};

// A library whose content a backend function reads on `load`. Made with std::make_shared.
class MediaLibrary : public IMediaManager, public std::enable_shared_from_this<MediaLibrary> {
public:
    // Fills the library; false leaves it unsynchronised.
    using Loader = std::function<bool(MediaLibrary& library)>;
    using Committer = std::function<int64_t()>;

    // With no loader, `load` reports success at once and marks the library synchronised with
    // whatever its collections hold.
    explicit MediaLibrary(Loader loader = {});

    uint64_t syncState() const override { return m_syncState.load(); }
    std::shared_ptr<IAsyncTask> load(const std::any& callback, const std::any& userState) override;
    std::shared_ptr<IFolderCollection> folders() const override { return m_folders; }
    std::shared_ptr<IMediaCollection> musics() const override { return m_musics; }
    uint64_t supportSyncMethods() const override { return m_supportSyncMethods.load(); }
    void beginTransaction() override;
    std::shared_ptr<IAsyncTask> commit(const std::any& callback, const std::any& userState) override;

    std::shared_ptr<FolderCollection> folderCollection() const { return m_folders; }
    std::shared_ptr<MediaCollection> musicCollection() const { return m_musics; }
    void setSupportSyncMethods(uint64_t methods) { m_supportSyncMethods.store(methods); }
    void setTransactionHooks(std::function<void()> begin, Committer commit);

private:
    // Set by the constructor alone, which is why `load` reads it without the lock.
    Loader m_loader;
    std::atomic<uint64_t> m_syncState{kSyncStateNone};
    std::atomic<uint64_t> m_supportSyncMethods{0};
    std::shared_ptr<FolderCollection> m_folders = std::make_shared<FolderCollection>();
    std::shared_ptr<MediaCollection> m_musics = std::make_shared<MediaCollection>();
    // Guards the two transaction hooks below; the states above are atomic and the collections have
    // their own locks.
    std::mutex m_mutex;
    std::function<void()> m_begin;
    Committer m_commit;
};
