/*
 * Emulates a phone on a local folder, where the root plus a device path is the local file. The
 * three media libraries load through readLibrary, which scans the tree anew each time, and new
 * records come from writableRecord, whose write hook copies a local file into the tree.
 * Transactions tie the two ends together: making a record raises m_pendingWrites, writing it
 * lowers the count, and a music commit waits for zero. The mutex guards the test hooks, logs and
 * counters.
 */
#include "support/FolderDevice.h"

#include "Devorin/DeviceThumbnail.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Lower case, because readLibrary lowers a file's suffix before looking it up here.
const QStringList kVideoTypes{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                              QStringLiteral("3gp"), QStringLiteral("avi"), QStringLiteral("mkv")};
const QStringList kAudioTypes{QStringLiteral("mp3"),  QStringLiteral("m4a"), QStringLiteral("aac"),
                              QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("wav")};
// New iOS songs and videos are written below this folder. readLibrary skips it, so they do not
// come back as records on a later load.
const QString kIOSLibraryFolder = QStringLiteral("/iTunes_Control");

// Shares the hook holder with the device, so a hook set after construction still reaches it.
class FolderFileManager : public IFileManager {
public:
    FolderFileManager(QString root, std::shared_ptr<FolderDevice::ReadHook> beforeRead)
        : m_root(std::move(root)), m_beforeRead(std::move(beforeRead))
    {
    }

    std::shared_ptr<IAsyncTask> readFile(const QString& devicePath, const QString& localPath,
                                         IAsyncTaskDelegate* delegate, const std::any&) override
    {
        // The task captures copies of these values, so it does not need this manager to outlive
        // it.
        const QString source = m_root + devicePath;
        const std::shared_ptr<FolderDevice::ReadHook> beforeRead = m_beforeRead;
        return AsyncTask::start(
            [source, localPath, devicePath, beforeRead](AsyncTask& task) {
                task.reportProgress(0);
                // Fetched when the task runs, so a hook set after the copy was requested still
                // applies.
                if (const auto hook = beforeRead->get()) {
                    hook(devicePath);
                }
                // QFile::copy refuses to overwrite, so an old local file has to go first. It is
                // gone even when the copy then fails, as it does for a folder or a missing source.
                QFile::remove(localPath);
                const bool copied = QFileInfo(source).isFile() && QFile::copy(source, localPath);
                task.reportProgress(100);
                return int64_t(copied ? AsyncTaskResultSucceeded : AsyncTaskResultFailed);
            },
            delegate);
    }

    std::shared_ptr<IFileInfo> getFileInfo(const QString& devicePath) override
    {
        const QFileInfo info(m_root + devicePath);
        // A folder reports size 0, and a path with nothing behind it gives null.
        return info.exists() ? std::make_shared<FileInfoRecord>(info.isDir() ? 0 : info.size(), info.isDir()) : nullptr;
    }

private:
    QString m_root;
    std::shared_ptr<FolderDevice::ReadHook> m_beforeRead;
};

} // namespace

// The root is cleaned of a trailing slash because localPathOf appends device paths that begin with
// one, and readLibrary cuts the root's length off each file it finds.
FolderDevice::FolderDevice(const QString& root, uint64_t platform, const QString& serial, const QString& version)
    : m_root(QDir::cleanPath(root))
{
    DeviceInfoRecord::Fields fields;
    fields.displayName = QStringLiteral("Folder phone");
    fields.serialNumber = serial;
    fields.platform = platform;
    fields.OSVersion = version;
    fields.brand = QStringLiteral("Folder");
    m_info = std::make_shared<DeviceInfoRecord>(fields);
    m_music =
        std::make_shared<MediaLibrary>([this](MediaLibrary& l) { return readLibrary(l, QStringLiteral("music")); });
    m_video =
        std::make_shared<MediaLibrary>([this](MediaLibrary& l) { return readLibrary(l, QStringLiteral("video")); });
    m_photo =
        std::make_shared<MediaLibrary>([this](MediaLibrary& l) { return readLibrary(l, QStringLiteral("photo")); });
    m_files = std::make_shared<FolderFileManager>(m_root, m_beforeRead);
    m_storage = std::make_shared<StorageInfosRecord>();
    setStorage(64LL * 1000 * 1000 * 1000, 0);

    m_music->setTransactionHooks(
        [this] {
            std::lock_guard lock(m_mutex);
            m_transactions.append(QStringLiteral("begin"));
        },
        [this] {
            std::unique_lock lock(m_mutex);
            // Waiting releases the mutex, which the write hooks need to count down. Video records
            // count too, since writableRecord serves both libraries. After 10 seconds the commit
            // goes ahead with writes still pending.
            m_written_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_pendingWrites <= 0; });
            // Two writes since the last commit log "commit:2"; another commit straight after logs
            // "commit:0".
            m_transactions.append(QStringLiteral("commit:%1").arg(m_writtenSinceCommit));
            m_writtenSinceCommit = 0;
            return int64_t(AsyncTaskResultSucceeded);
        });
    const bool iOS = platform == DevicePlatformIOS;
    // On iOS the caller gives a name and the phone picks the place, so "a.mp3" becomes
    // "/iTunes_Control/Music/a.mp3". Elsewhere the caller gives the whole path. The hook that does
    // not fit the platform answers null.
    m_music->musicCollection()->setAddHooks(
        [this, iOS](const QString& name, uint64_t) {
            return iOS ? writableRecord(kIOSLibraryFolder + QStringLiteral("/Music/") + name, 1) : nullptr;
        },
        [this, iOS](const QString& path) { return iOS ? nullptr : writableRecord(path, 1); });
    // The same path-based hook that readLibrary puts on the folders it builds itself.
    m_video->folderCollection()->setFolderSetup([this](MediaFolder& folder) {
        folder.collection()->setAddHooks({}, [this](const QString& path) { return writableRecord(path, 2); });
    });
}

QString FolderDevice::localPathOf(const QString& devicePath) const
{
    return m_root + devicePath;
}

void FolderDevice::setStorage(int64_t cardTotal, int64_t cardUsed, int64_t externalTotal, int64_t externalUsed,
                              int64_t memoryTotal, int64_t memoryUsed)
{
    StorageInfosRecord::Storages storages;
    // A total of 0 still makes a storage; a negative one is what omits it.
    if (cardTotal >= 0) {
        storages.card = std::make_shared<StorageRecord>(cardTotal, cardUsed, QStringLiteral("/storage/emulated/0"));
    }
    if (externalTotal >= 0) {
        storages.externalCard =
            std::make_shared<StorageRecord>(externalTotal, externalUsed, QStringLiteral("/storage/ABCD-1234"));
    }
    if (memoryTotal >= 0) {
        storages.memory = std::make_shared<StorageRecord>(memoryTotal, memoryUsed, QStringLiteral("/data"));
    }
    m_storage->setStorages(storages);
}

void FolderDevice::setRecordAdjuster(std::function<void(MediaRecord&)> adjuster)
{
    std::lock_guard lock(m_mutex);
    m_adjuster = std::move(adjuster);
}

void FolderDevice::setBeforeLoad(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeLoad = std::move(hook);
}

void FolderDevice::setOnAdd(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_onAdd = std::move(hook);
}

void FolderDevice::setSupportsTransactions(bool supports)
{
    m_music->setSupportSyncMethods(supports ? IMediaManager::kSupportsTransactions : 0);
}

QStringList FolderDevice::transactions() const
{
    std::lock_guard lock(m_mutex);
    return m_transactions;
}

int FolderDevice::loads(const QString& library) const
{
    std::lock_guard lock(m_mutex);
    // A library not loaded yet gives 0, and asking adds no entry.
    return m_loads.value(library);
}

QStringList FolderDevice::writtenPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

void FolderDevice::setDisplayName(const QString& name)
{
    // Starts from the current fields so that the name alone changes.
    DeviceInfoRecord::Fields fields = m_info->fields();
    fields.displayName = name;
    m_info->setFields(fields);
}

uint64_t FolderDevice::attemptConnection(QString& error)
{
    // Counted before the outcome is known, so refused attempts are included.
    ++m_attempts;
    const uint64_t status = m_connectResult.load();
    if (status != DeviceConnectionConnected) {
        error = QStringLiteral("The folder phone refused the connection.");
    }
    return status;
}

bool FolderDevice::readLibrary(MediaLibrary& library, const QString& name)
{
    std::function<void(MediaRecord&)> adjuster;
    std::function<void(const QString&)> beforeLoad;
    {
        // The hooks are copied under the lock and called after it is released, so they may call
        // this device's locking methods without deadlock. The load is counted first: a hook asking
        // for loads() sees this one included.
        std::lock_guard lock(m_mutex);
        ++m_loads[name];
        adjuster = m_adjuster;
        beforeLoad = m_beforeLoad;
    }
    if (beforeLoad) {
        beforeLoad(name);
    }
    const bool iOS = OSPlatform() == DevicePlatformIOS;
    QList<std::shared_ptr<MediaFolder>> folders;
    QList<std::shared_ptr<IMedia>> songs;
    // Returns the folder already made for the path or appends a new one, so each path appears
    // once, in the order its first file turns up.
    auto folderFor = [&](const QString& path) {
        for (const auto& folder : folders) {
            if (folder->path() == path) {
                return folder;
            }
        }
        auto folder = std::make_shared<MediaFolder>(path, 0);
        folder->collection()->setAddHooks({}, [this](const QString& p) { return writableRecord(p, 2); });
        folders.append(folder);
        return folder;
    };
    // The filter below accepts no file for the iOS video library, so this folder is all it holds.
    // Its hook takes a bare name: "a.mp4" goes to "/iTunes_Control/Movies/a.mp4".
    if (name == QLatin1String("video") && iOS) {
        // The folder new videos go to.
        auto movies = std::make_shared<MediaFolder>(kIOSLibraryFolder + QStringLiteral("/Movies"), 1);
        movies->collection()->setAddHooks(
            [this](const QString& fileName, uint64_t) {
                return writableRecord(kIOSLibraryFolder + QStringLiteral("/Movies/") + fileName, 2);
            },
            {});
        folders.append(movies);
    }
    QStringList files;
    QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    // QDirIterator promises no order; sorting keeps records and folders in the same order from
    // load to load.
    files.sort();
    for (const QString& file : files) {
        const QFileInfo info(file);
        // With the root "/tmp/p", "/tmp/p/DCIM/a.jpg" becomes "/DCIM/a.jpg", keeping its leading
        // slash.
        const QString devicePath = file.mid(m_root.size());
        const QString extension = info.suffix().toLower();
        const bool inDcim = devicePath.startsWith(QLatin1String("/DCIM/"));
        if (devicePath.startsWith(kIOSLibraryFolder)) {
            continue;
        }
        // The iOS photo library takes each file under "/DCIM/" whatever its extension, and on
        // other platforms it stays empty. So "/DCIM/1/clip.mov" is listed under photos on iOS and
        // under videos elsewhere.
        const bool wanted = name == QLatin1String("music")   ? kAudioTypes.contains(extension)
                            : name == QLatin1String("video") ? !iOS && kVideoTypes.contains(extension)
                                                             : iOS && inDcim;
        if (!wanted) {
            continue;
        }
        MediaTags tags;
        tags.title = info.completeBaseName();
        tags.filesize = info.size();
        tags.modifiedTime = info.lastModified();
        tags.mediaType = name == QLatin1String("music") ? 1 : 2;
        tags.category = name == QLatin1String("music") ? 0x1 : 0x2;
        auto record = std::make_shared<MediaRecord>(m_nextId++, devicePath, tags);
        // Ids come from one counter shared by all libraries and new records, so a reload gives the
        // same file a new id. The path as UID stays the same.
        record->setUID(devicePath);
        record->setThumbnailHook([file](AsyncTask&, MediaRecord&, const QString& localPath, QSize size) {
            // Shared with the reader below, which keeps the file open for as long as it may be
            // read.
            auto source = std::make_shared<QFile>(file);
            if (!source->open(QIODevice::ReadOnly)) {
                return int64_t(AsyncTaskResultFailed);
            }
            DeviceThumbnail::Source reader{[source](int64_t offset, uint8_t* buffer, int64_t length) -> int64_t {
                                               return source->seek(offset)
                                                          ? source->read(reinterpret_cast<char*>(buffer), length)
                                                          : -1;
                                           },
                                           source->size()};
            return DeviceThumbnail::write(reader, localPath, size) ? int64_t(AsyncTaskResultSucceeded)
                                                                   : int64_t(AsyncTaskResultFailed);
        });
        // Runs after the fields are filled, so a test can override them. The folder is still
        // chosen from the scanned path, not from the adjusted record.
        if (adjuster) {
            adjuster(*record);
        }
        if (name == QLatin1String("music")) {
            songs.append(record);
        } else {
            folderFor(QFileInfo(devicePath).path())->collection()->append(record);
        }
    }
    library.folderCollection()->setFolders(folders);
    // Songs go into one flat list, and the folder list set above is empty for music.
    if (name == QLatin1String("music")) {
        library.musicCollection()->setItems(songs);
    }
    return true;
}

// Counts the record as pending from the moment it is made, and its write hook is what takes it off
// again. A record made but not written therefore holds a commit for its full timeout.
std::shared_ptr<IMedia> FolderDevice::writableRecord(const QString& devicePath, uint64_t mediaType)
{
    std::function<void(const QString&)> onAdd;
    {
        std::lock_guard lock(m_mutex);
        onAdd = m_onAdd;
        ++m_pendingWrites;
    }
    // Called without the lock, on the thread that asked for the record.
    if (onAdd) {
        onAdd(devicePath);
    }
    MediaTags tags;
    tags.title = QFileInfo(devicePath).completeBaseName();
    tags.mediaType = mediaType;
    auto record = std::make_shared<MediaRecord>(m_nextId++, devicePath, tags);
    record->setWriteHook([this](AsyncTask& task, MediaRecord& self, const QString& localPath) {
        task.reportProgress(0);
        const QString target = localPathOf(self.path());
        // QFile::copy creates no parent folders, and it fails if the target exists, so both are
        // dealt with first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        // A failure chosen by the test skips the copy, though an old target has already been
        // removed. A chosen success turns into a write failure if the copy itself fails.
        int64_t result = m_writeResult.load();
        if (result == AsyncTaskResultSucceeded && !QFile::copy(localPath, target)) {
            result = AsyncTaskResultWriteFailed;
        }
        {
            std::lock_guard lock(m_mutex);
            // Failed writes are logged and counted as well; otherwise the pending count would stay
            // up and the commit would wait for them.
            m_written.append(self.path());
            ++m_writtenSinceCommit;
            --m_pendingWrites;
        }
        m_written_cv.notify_all();
        task.reportProgress(50);
        task.reportProgress(100);
        return result;
    });
    return record;
}
