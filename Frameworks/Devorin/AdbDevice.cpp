/*
 * Represents one Android phone and does its work through adb commands: properties, storage, media
 * lists, file copies and pushes. The constructor gives the records and libraries loader functions
 * that hold a copy of the serial and call the static read functions. The adb state is set from
 * outside through setAdbState and read under m_stateMutex; it decides whether attemptConnection
 * goes on to query the phone. New media is written in two steps: makeWritableRecord builds a
 * record for a device path, and the record's write hook pushes the local file there.
 */
#include "Devorin/AdbDevice.h"

#include "Devorin/AdbParsers.h"
#include "Devorin/DeviceThumbnail.h"
#include "Devorin/MediaRecord.h"

#include "Basterra/IM_Logger.h"
#include "Robelka/AdbHelper.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

const QString kDeviceState = QStringLiteral("device");
const QString kUnauthorizedState = QStringLiteral("unauthorized");
// Internal storage as apps see it.
const QString kInternalRoot = QStringLiteral("/storage/emulated/0");
// Used for the audio query as well as the video one. The same list goes to the command and to the
// parser of its output, so a column added here reaches both.
const QStringList kVideoProjection{QStringLiteral("_id"),      QStringLiteral("_data"),
                                   QStringLiteral("_size"),    QStringLiteral("date_modified"),
                                   QStringLiteral("duration"), QStringLiteral("title")};
// Library category bits of the records read here.
constexpr uint64_t kCategoryMusic = 0x1;
constexpr uint64_t kCategoryMovie = 0x2;
// A push may take long, but not without end: at least 1 MB/s, never less than a minute.
constexpr int64_t kMinimumPushBytesPerSecond = 1000 * 1000;

// "/storage/emulated/0/DCIM/a.mp4" gives "/storage/emulated/0/DCIM"; a file directly under the
// root, or a path without a slash, gives "/".
QString folderOf(const QString& devicePath)
{
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : devicePath.left(slash);
}

// File access by serial alone: it keeps no link to the AdbDevice that made it.
class AdbFileManager : public IFileManager {
public:
    explicit AdbFileManager(const QString& serial) : m_serial(serial) {}

    std::shared_ptr<IAsyncTask> readFile(const QString& devicePath, const QString& localPath,
                                         IAsyncTaskDelegate* delegate, const std::any& userState) override
    {
        (void)userState;
        // The work holds its own copies of the serial and paths, so it does not depend on this
        // object or on the caller's strings staying alive. Progress is reported just once, at the
        // start, as the pull is a single call.
        return AsyncTask::start(
            [serial = m_serial, devicePath, localPath](AsyncTask& task) {
                task.reportProgress(0);
                const AdbHelper::Result result = AdbHelper::pull(serial, devicePath, localPath);
                return int64_t(result.ok() ? AsyncTaskResultSucceeded : AsyncTaskResultFailed);
            },
            delegate);
    }

    // Runs stat on the phone and waits for it; "%s %F" prints the size and the file type in words.
    // Null when the command fails or its output does not parse, so a missing file and an
    // unreachable phone look the same to the caller.
    std::shared_ptr<IFileInfo> getFileInfo(const QString& devicePath) override
    {
        const AdbHelper::Result result =
            AdbHelper::run(AdbHelper::shellArguments(
                               {QStringLiteral("stat"), QStringLiteral("-c"), QStringLiteral("%s %F"), devicePath}),
                           m_serial);
        int64_t size = 0;
        bool isDirectory = false;
        if (!result.ok() || !AdbParsers::parseStat(result.output, size, isDirectory)) {
            return nullptr;
        }
        return std::make_shared<FileInfoRecord>(size, isDirectory);
    }

private:
    QString m_serial;
};

} // namespace

// The callbacks capture the serial by value and not `this`, so a record someone still holds after
// the device is gone does not reach into a dead object. m_statistics gets the basic fields without
// a loader, and m_photo is a library without one.
AdbDevice::AdbDevice(const QString& serial, const QString& adbState) : m_serial(serial), m_adbState(adbState)
{
    DeviceInfoRecord::Fields fields;
    fields.serialNumber = serial;
    fields.platform = DevicePlatformAndroid;
    m_info = std::make_shared<DeviceInfoRecord>(fields,
                                                [serial](DeviceInfoRecord::Fields& f) { return readInfo(serial, f); });
    m_statistics = std::make_shared<DeviceInfoRecord>(fields);
    m_music =
        std::make_shared<MediaLibrary>([serial](MediaLibrary& library) { return readLibrary(serial, library, false); });
    m_video =
        std::make_shared<MediaLibrary>([serial](MediaLibrary& library) { return readLibrary(serial, library, true); });
    m_photo = std::make_shared<MediaLibrary>();
    m_files = std::make_shared<AdbFileManager>(serial);
    m_storage = std::make_shared<StorageInfosRecord>(
        [serial](StorageInfosRecord::Storages& s) { return readStorage(serial, s); });

    // The last argument of makeWritableRecord is the media type, 1 for music and 2 for video,
    // matching what readLibrary puts into its tags.
    m_music->musicCollection()->setAddHooks(
        {}, [serial](const QString& path) { return makeWritableRecord(serial, path, 1); });
    // Video records sit in folders, so the hook goes onto the collection of a folder and not onto
    // the library. readLibrary puts the same hook on the folders it builds.
    m_video->folderCollection()->setFolderSetup([serial](MediaFolder& folder) {
        folder.collection()->setAddHooks({},
                                         [serial](const QString& path) { return makeWritableRecord(serial, path, 2); });
    });
}

QString AdbDevice::adbState() const
{
    std::lock_guard lock(m_stateMutex);
    return m_adbState;
}

// Called for a phone that stays attached. The state is swapped under the lock, but the
// notifications come after it is released, because code they run may call adbState(), which takes
// the same mutex.
void AdbDevice::setAdbState(const QString& state)
{
    QString old;
    {
        std::lock_guard lock(m_stateMutex);
        old = m_adbState;
        m_adbState = state;
    }
    // Reported only when the user has just allowed debugging; a change from "offline" to "device",
    // for example, does not count.
    if (old == kUnauthorizedState && state == kDeviceState) {
        notifyReady();
    }
    // A connection needs the "device" state, so a phone that goes offline or loses its
    // authorization while connected is marked as not connected.
    if (state != kDeviceState && connectionStatus() == DeviceConnectionConnected) {
        setConnectionStatus(DeviceConnectionNone);
    }
}

// Fails only for a phone known through MTP alone. Unauthorized or offline phones pass here and are
// refused in attemptConnection, which has a sentence for each case.
uint64_t AdbDevice::connectPrepareCheck() const
{
    return adbState().isEmpty() ? 0 : kAllPrepareChecksPassed;
}

// An empty result means the state allows a connection; anything else is the sentence shown to the
// user.
QString AdbDevice::refusalFor(const QString& state)
{
    if (state == kDeviceState) {
        return {};
    }
    if (state.isEmpty()) {
        return QStringLiteral("USB debugging is off on the phone: turn it on in the developer options.");
    }
    if (state == kUnauthorizedState) {
        return QStringLiteral(
            "The phone has not allowed USB debugging from this computer yet: confirm it on the phone.");
    }
    if (state == QLatin1String("offline")) {
        return QStringLiteral("The phone does not answer adb: unplug it, plug it in again and unlock it.");
    }
    if (state == QLatin1String("no permissions")) {
        return QStringLiteral(
            "This user may not open the phone's USB device: add a udev rule for it or join the plugdev group.");
    }
    // What is left are states such as "recovery", which reads "The phone is in recovery mode". The
    // text comes from adb's output, so its length is limited.
    return QStringLiteral("The phone is in %1 mode: restart it normally to connect.").arg(state.left(32));
}

// Works from one copy of the state, so the message and the returned status agree even when
// setAdbState runs meanwhile. `error` is overwritten in any case and is empty after success.
uint64_t AdbDevice::attemptConnection(QString& error)
{
    const QString state = adbState();
    error = refusalFor(state);
    if (state == kUnauthorizedState) {
        return DeviceConnectionNotAuthorized;
    }
    if (!error.isEmpty()) {
        return DeviceConnectionNone;
    }
    // Starting from the present fields keeps those that readInfo does not fill. The query also
    // proves that the phone answers, and the result is stored only when it does.
    DeviceInfoRecord::Fields fields = m_info->fields();
    if (!readInfo(m_serial, fields)) {
        error = QStringLiteral("The phone did not answer: unplug it and plug it in again.");
        return DeviceConnectionNone;
    }
    m_info->setFields(fields);
    return DeviceConnectionConnected;
}

// Leaves `fields` untouched on failure. A property the phone does not report becomes an empty
// string and does not fail the read.
bool AdbDevice::readInfo(const QString& serial, DeviceInfoRecord::Fields& fields)
{
    const AdbHelper::Result result = AdbHelper::run(AdbHelper::shellArguments({QStringLiteral("getprop")}), serial);
    if (!result.ok()) {
        return false;
    }
    const QHash<QString, QString> props = AdbParsers::parseGetprop(result.output);
    // A command that succeeds without one readable property is treated as no answer, so names
    // already known are not replaced by blanks.
    if (props.isEmpty()) {
        return false;
    }
    fields.displayName = props.value(QStringLiteral("ro.product.model"));
    fields.brand = props.value(QStringLiteral("ro.product.brand"));
    fields.OSVersion = props.value(QStringLiteral("ro.build.version.release"));
    fields.platform = DevicePlatformAndroid;
    fields.serialNumber = serial;
    return true;
}

// Sorts the mounts listed by df into internal memory, shared storage and SD card.
bool AdbDevice::readStorage(const QString& serial, StorageInfosRecord::Storages& storages)
{
    const AdbHelper::Result result =
        AdbHelper::run(AdbHelper::shellArguments({QStringLiteral("df"), QStringLiteral("-k")}), serial);
    // df can end with an error because of one unreadable mount and still list the others, so a
    // failure counts only when there is no output at all.
    if (!result.ok() && result.output.isEmpty()) {
        return false;
    }
    for (const AdbParsers::DfEntry& entry : AdbParsers::parseDf(result.output)) {
        const QString& mount = entry.mountPoint;
        // The sizes are those of /data, but the record's path is the shared folder, the part of it
        // that apps see.
        if (mount == QLatin1String("/data")) {
            storages.memory = std::make_shared<StorageRecord>(entry.totalBytes, entry.usedBytes, kInternalRoot);
        } else if (mount == QLatin1String("/storage/emulated") || mount == kInternalRoot ||
                   mount == QLatin1String("/sdcard")) {
            storages.card = std::make_shared<StorageRecord>(entry.totalBytes, entry.usedBytes, kInternalRoot);
        } else if (AdbParsers::isSdCardMount(mount) && !storages.externalCard) {
            // The first SD card found is kept, whereas a later matching row replaces the memory or
            // card record. Unlike those two, it keeps its own mount point as path.
            storages.externalCard = std::make_shared<StorageRecord>(entry.totalBytes, entry.usedBytes, mount);
        }
    }
    // Phones whose shared storage is a folder of /data report no mount of its own.
    if (!storages.card && storages.memory) {
        storages.card = storages.memory;
    }
    // An SD card alone is not enough: without internal storage the read counts as failed.
    return storages.card || storages.memory;
}

// Reads one media list with a single content query and replaces the library's contents with it:
// songs as a flat list, videos grouped by folder. When the query fails, the library is left as it
// was.
bool AdbDevice::readLibrary(const QString& serial, MediaLibrary& library, bool video)
{
    const QString uri = video ? QStringLiteral("content://media/external/video/media")
                              : QStringLiteral("content://media/external/audio/media");
    const AdbHelper::Result result = AdbHelper::run(
        AdbHelper::shellArguments({QStringLiteral("content"), QStringLiteral("query"), QStringLiteral("--uri"), uri,
                                   QStringLiteral("--projection"), kVideoProjection.join(QLatin1Char(':'))}),
        serial);
    if (!result.ok()) {
        IM_Logger::share().logError("The phone's media library could not be read.");
        return false;
    }
    QList<std::shared_ptr<MediaFolder>> folders;
    QList<std::shared_ptr<IMedia>> songs;
    for (const auto& row : AdbParsers::parseContentQuery(result.output, kVideoProjection)) {
        bool idOk = false;
        bool sizeOk = false;
        const int64_t id = row.value(QStringLiteral("_id")).toLongLong(&idOk);
        const QString path = row.value(QStringLiteral("_data"));
        MediaTags tags;
        tags.filesize = row.value(QStringLiteral("_size")).toLongLong(&sizeOk);
        // Id, path and size must be sound or the row is skipped, without failing the rest. The
        // other columns are optional: an unreadable date or duration reads as 0.
        if (!idOk || !sizeOk || !path.startsWith(QLatin1Char('/')) || tags.filesize < 0) {
            IM_Logger::share().logDebug("content query: skipped a row with a malformed id, path or size");
            continue;
        }
        tags.title = row.value(QStringLiteral("title"));
        tags.modifiedTime = QDateTime::fromSecsSinceEpoch(row.value(QStringLiteral("date_modified")).toLongLong());
        // The phone gives milliseconds and the tags hold seconds: 215500 becomes 215.5. A negative
        // value becomes 0.
        tags.duration = std::max(0.0, row.value(QStringLiteral("duration")).toDouble() / 1000.0);
        tags.mediaType = video ? 2 : 1;
        tags.category = video ? kCategoryMovie : kCategoryMusic;
        auto record = std::make_shared<MediaRecord>(id, path, tags);
        if (video) {
            // The hook gets the record passed in as `self` and does not capture it; a record
            // holding a shared pointer to itself would never be freed.
            record->setThumbnailHook([serial](AsyncTask&, MediaRecord& self, const QString& localPath, QSize size) {
                return DeviceThumbnail::write(DeviceThumbnail::adbReader(serial, self.path()), localPath, size)
                           ? int64_t(AsyncTaskResultSucceeded)
                           : int64_t(AsyncTaskResultFailed);
            });
            // The query has no folder column, so folders come from the paths: two files in
            // ".../DCIM/Camera" share one MediaFolder, made when the first of them turns up.
            // Folders therefore keep the order in which the rows name them.
            const QString folderPath = folderOf(path);
            std::shared_ptr<MediaFolder> folder;
            for (const auto& f : folders) {
                if (f->path() == folderPath) {
                    folder = f;
                }
            }
            if (!folder) {
                folder = std::make_shared<MediaFolder>(folderPath, 0);
                folders.append(folder);
            }
            folder->collection()->append(record);
        } else {
            songs.append(record);
        }
    }
    if (video) {
        for (const auto& folder : folders) {
            folder->collection()->setAddHooks({},
                                              [serial](const QString& p) { return makeWritableRecord(serial, p, 2); });
        }
        library.folderCollection()->setFolders(folders);
    } else {
        library.musicCollection()->setItems(songs);
    }
    return true;
}

// Makes the record for a file that is not on the phone yet, so it has id 0 and no size. Nothing is
// sent until the write hook runs. Null for a path that is not absolute.
std::shared_ptr<IMedia> AdbDevice::makeWritableRecord(const QString& serial, const QString& devicePath,
                                                      uint64_t mediaType)
{
    if (!devicePath.startsWith(QLatin1Char('/'))) {
        return nullptr;
    }
    MediaTags tags;
    // Drops the folder and the last suffix only: "/sdcard/Music/a.b.mp3" gets the title "a.b".
    tags.title = QFileInfo(devicePath).completeBaseName();
    tags.mediaType = mediaType;
    auto record = std::make_shared<MediaRecord>(0, devicePath, tags);
    record->setWriteHook([serial](AsyncTask& task, MediaRecord& self, const QString& localPath) {
        task.reportProgress(0);
        AdbHelper::Options options;
        const int64_t bytes = QFileInfo(localPath).size();
        // 300,000,000 bytes give 300 × 1000 = 300000 ms; 20,000,000 bytes would give 20000 and are
        // raised to 60000. The division comes first and drops a started megabyte. The upper limit
        // keeps the value within int.
        options.timeoutMs = int(std::clamp<int64_t>(bytes / kMinimumPushBytesPerSecond * 1000, 60000, INT32_MAX));
        const AdbHelper::Result pushed =
            AdbHelper::run({QStringLiteral("push"), localPath, self.path()}, serial, options);
        if (!pushed.ok()) {
            IM_Logger::share().logError("adb push failed: %s", qUtf8Printable(pushed.reason));
            // The scan request below is skipped then, as there is no complete new file to
            // announce.
            return int64_t(AsyncTaskResultWriteFailed);
        }
        // The new file shows in the phone's apps once the media scanner has seen it.
        AdbHelper::run(
            AdbHelper::shellArguments({QStringLiteral("am"), QStringLiteral("broadcast"), QStringLiteral("-a"),
                                       QStringLiteral("android.intent.action.MEDIA_SCANNER_SCAN_FILE"),
                                       QStringLiteral("-d"), QStringLiteral("file://") + self.path()}),
            serial);
        // The result of the broadcast is not looked at: the file is already on the phone, so the
        // write counts as done even if the scan request fails.
        task.reportProgress(100);
        return int64_t(AsyncTaskResultSucceeded);
    });
    return record;
}
