/*
 * Talks to an iOS device through libimobiledevice: lockdown supplies its identity and connection
 * state, the AFC file service its storage figures, DCIM listing and file contents. IosDevice gives
 * its records loader functions that capture only the identifier, and each operation opens a
 * connection of its own from that. Raw replies pass through IosParsers before they fill a record.
 * attemptConnection uses the same value reading as the information record's loader, but also keeps
 * the handshake's outcome to explain a failure.
 */
#include "Devorin/IosDevice.h"

#include "Devorin/DeviceThumbnail.h"
#include "Devorin/IosParsers.h"
#include "Devorin/MediaRecord.h"

#include "Basterra/IM_Logger.h"
#include "ComSupport/CHandle.h"
#include "Platform/PlacedFile.h"

#include <QFileInfo>

#include <libimobiledevice/afc.h>
#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <plist/plist.h>

#include <unistd.h>

namespace {

const char* const kClientLabel = "CastravoAltivo";
constexpr uint32_t kReadChunk = 256 * 1024;

using Device = CHandle<std::remove_pointer_t<idevice_t>, idevice_free>;
using Lockdown = CHandle<std::remove_pointer_t<lockdownd_client_t>, lockdownd_client_free>;
using Afc = CHandle<std::remove_pointer_t<afc_client_t>, afc_client_free>;

// Owns a string list allocated by the library, so each early return in the functions below still
// frees it.
struct AfcList {
    char** list = nullptr;
    ~AfcList() { afc_dictionary_free(list); }
};

// One file-service session; every operation opens its own, so no handle outlives a device.
struct AfcSession {
    // Declared before afc and therefore destroyed after it: the file-service client must go before
    // the device connection it runs over.
    Device device;
    Afc afc;

    bool open(const QString& udid)
    {
        idevice_t d = nullptr;
        if (idevice_new_with_options(&d, udid.toUtf8().constData(), IDEVICE_LOOKUP_USBMUX) != IDEVICE_E_SUCCESS) {
            return false;
        }
        device.reset(d);
        afc_client_t a = nullptr;
        if (afc_client_start_service(device.get(), &a, kClientLabel) != AFC_E_SUCCESS) {
            return false;
        }
        afc.reset(a);
        return true;
    }

    // A failed query gives an empty hash without an error code; callers go by the parser's verdict
    // on it.
    QHash<QString, QString> fileInfo(const QString& path)
    {
        AfcList info;
        if (afc_get_file_info(afc.get(), path.toUtf8().constData(), &info.list) != AFC_E_SUCCESS) {
            return {};
        }
        return IosParsers::pairsOfList(info.list);
    }

    // A directory that cannot be read gives the same empty list as one without entries.
    QStringList entries(const QString& path)
    {
        AfcList names;
        QStringList out;
        if (afc_read_directory(afc.get(), path.toUtf8().constData(), &names.list) != AFC_E_SUCCESS) {
            return out;
        }
        for (int i = 0; names.list && names.list[i]; ++i) {
            const QString name = QString::fromUtf8(names.list[i]);
            // A name is one component: nothing that climbs or splits a path.
            if (name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
                !name.isEmpty()) {
                out.append(name);
            }
        }
        return out;
    }
};

// Reads a device file in place, for thumbnails (AFC seek and read).
DeviceThumbnail::Source afcReader(const QString& udid, const QString& devicePath)
{
    // On the heap because the read closure outlives this function: its copies share the session,
    // and the last one to go closes the connection.
    auto session = std::make_shared<AfcSession>();
    DeviceThumbnail::Source source;
    IosParsers::FileFigures figures;
    uint64_t handle = 0;
    // The order matters: nothing is asked of a session that did not open, and a directory is
    // turned down before it is opened as a file. Any failure returns a source without a reader and
    // with size 0.
    if (!session->open(udid) || !IosParsers::parseAfcFileInfo(session->fileInfo(devicePath), figures) ||
        figures.isDirectory ||
        afc_file_open(session->afc.get(), devicePath.toUtf8().constData(), AFC_FOPEN_RDONLY, &handle) !=
            AFC_E_SUCCESS) {
        return source;
    }
    source.size = figures.size;
    // Where the device's file cursor stands, shared by the closure's copies as they share the
    // handle. No offset equals -1, so the first read always seeks.
    auto position = std::make_shared<int64_t>(-1);
    source.read = [session, handle, position](int64_t offset, uint8_t* buffer, int64_t length) -> int64_t {
        // Sequential reads skip the seek round trip: after 262144 bytes read at offset 0 the
        // position is 262144, and a read at that offset goes straight on.
        if (*position != offset) {
            if (afc_file_seek(session->afc.get(), handle, offset, SEEK_SET) != AFC_E_SUCCESS) {
                return -1;
            }
            *position = offset;
        }
        // One call returns at most 256 KiB whatever length asks for: a request for 1000000 bytes
        // yields no more than 262144.
        uint32_t got = 0;
        if (afc_file_read(session->afc.get(), handle, reinterpret_cast<char*>(buffer),
                          uint32_t(std::min<int64_t>(length, kReadChunk)), &got) != AFC_E_SUCCESS) {
            return -1;
        }
        *position += got;
        return got;
    };
    return source;
}

class IosFileManager : public IFileManager {
public:
    explicit IosFileManager(const QString& udid) : m_udid(udid) {}

    std::shared_ptr<IAsyncTask> readFile(const QString& devicePath, const QString& localPath,
                                         IAsyncTaskDelegate* delegate, const std::any& userState) override
    {
        (void)userState;
        // The closure copies the identifier and paths instead of capturing this, so the copy does
        // not depend on the file manager staying alive.
        return AsyncTask::start(
            [udid = m_udid, devicePath, localPath](AsyncTask& task) {
                AfcSession session;
                IosParsers::FileFigures figures;
                uint64_t handle = 0;
                if (!session.open(udid) || !IosParsers::parseAfcFileInfo(session.fileInfo(devicePath), figures) ||
                    afc_file_open(session.afc.get(), devicePath.toUtf8().constData(), AFC_FOPEN_RDONLY, &handle) !=
                        AFC_E_SUCCESS) {
                    return int64_t(AsyncTaskResultFailed);
                }
                PlacedFile out(localPath);
                // A failure to open the local file is carried in ok rather than returned, so that
                // the device handle is still closed below.
                bool ok = out.open(0644);
                QByteArray chunk(int(kReadChunk), Qt::Uninitialized);
                int64_t done = 0;
                while (ok) {
                    uint32_t got = 0;
                    if (afc_file_read(session.afc.get(), handle, chunk.data(), kReadChunk, &got) != AFC_E_SUCCESS) {
                        ok = false;
                        break;
                    }
                    // The end is recognised by an empty read, not by the size asked for earlier,
                    // so a file whose recorded size is off is still copied to its end.
                    if (got == 0) {
                        break;
                    }
                    ok = out.write(chunk.left(int(got)));
                    done += got;
                    // An empty file would divide by zero. Multiplying first keeps the integer
                    // division useful: 262144 of 1048576 bytes gives 25, where dividing first
                    // would give 0.
                    if (figures.size > 0) {
                        task.reportProgress(int32_t(done * 100 / figures.size));
                    }
                }
                afc_file_close(session.afc.get(), handle);
                // The commit is reached only when ok still holds, so a copy broken off halfway is
                // never committed.
                return int64_t(ok && out.commit() ? AsyncTaskResultSucceeded : AsyncTaskResultFailed);
            },
            delegate);
    }

    std::shared_ptr<IFileInfo> getFileInfo(const QString& devicePath) override
    {
        AfcSession session;
        IosParsers::FileFigures figures;
        if (!session.open(m_udid) || !IosParsers::parseAfcFileInfo(session.fileInfo(devicePath), figures)) {
            return nullptr;
        }
        return std::make_shared<FileInfoRecord>(figures.size, figures.isDirectory);
    }

private:
    QString m_udid;
};

// Fields are assigned only after everything has been read and parsed, so a failure leaves the
// caller's values as they were. The outcome may be null; it covers the lookup and the handshake,
// not the steps after them.
bool readValues(const QString& udid, DeviceInfoRecord::Fields& fields, IosParsers::HandshakeOutcome* outcome)
{
    idevice_t d = nullptr;
    if (idevice_new_with_options(&d, udid.toUtf8().constData(), IDEVICE_LOOKUP_USBMUX) != IDEVICE_E_SUCCESS) {
        if (outcome) {
            *outcome = {0, QStringLiteral("The device is no longer reachable through usbmuxd.")};
        }
        return false;
    }
    Device device(d);
    lockdownd_client_t c = nullptr;
    const lockdownd_error_t shaken = lockdownd_client_new_with_handshake(device.get(), &c, kClientLabel);
    // Declared after device, so the client is freed before the connection it uses.
    Lockdown client(c);
    if (outcome) {
        *outcome = IosParsers::outcomeOfHandshake(shaken);
    }
    if (shaken != LOCKDOWN_E_SUCCESS) {
        return false;
    }
    plist_t node = nullptr;
    // Null for both domain and key asks lockdown for all the values of its default domain in one
    // dictionary.
    if (lockdownd_get_value(client.get(), nullptr, nullptr, &node) != LOCKDOWN_E_SUCCESS || !node) {
        return false;
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    plist_free(node);
    IosParsers::DeviceValues values;
    // A conversion that produced no text leaves xml null and counts as a parse failure; free
    // accepts null, so one call serves both cases.
    const bool parsed = xml && IosParsers::parseDeviceValuesXml(QByteArray(xml, int(length)), values);
    free(xml);
    if (!parsed) {
        return false;
    }
    fields.displayName = values.deviceName;
    fields.OSVersion = values.productVersion;
    fields.serialNumber = values.uniqueDeviceID;
    fields.brand = QStringLiteral("Apple");
    fields.platform = DevicePlatformIOS;
    return true;
}

bool readStorage(const QString& udid, StorageInfosRecord::Storages& storages)
{
    AfcSession session;
    AfcList info;
    IosParsers::StorageFigures figures;
    if (!session.open(udid) || afc_get_device_info(session.afc.get(), &info.list) != AFC_E_SUCCESS ||
        !IosParsers::parseAfcDeviceInfo(IosParsers::pairsOfList(info.list), figures)) {
        return false;
    }
    // AFC reports free space while the record takes used space: 128 GB in total with 48 GB free is
    // stored as 80 GB used.
    auto storage = std::make_shared<StorageRecord>(figures.totalBytes, figures.totalBytes - figures.freeBytes,
                                                   QStringLiteral("/"));
    // The device's one storage answers as both card and memory through the same object, so adding
    // the two up would count it twice.
    storages.card = storage;
    storages.memory = storage;
    return true;
}

// The photo library: the DCIM folders and their files.
bool readPhotos(const QString& udid, MediaLibrary& library)
{
    // One session serves the whole walk. If it cannot be opened, the library's folders are not
    // touched; a DCIM that cannot be listed counts as having no folders.
    AfcSession session;
    if (!session.open(udid)) {
        return false;
    }
    QList<std::shared_ptr<MediaFolder>> folders;
    // Numbering runs on across folders: with three files in the first, the next folder's first
    // file gets 4. It follows this listing's order, so a file's number may differ after another
    // load.
    int64_t id = 0;
    for (const QString& name : session.entries(QStringLiteral("/DCIM"))) {
        const QString folderPath = QStringLiteral("/DCIM/") + name;
        IosParsers::FileFigures folderFigures;
        if (!IosParsers::parseAfcFileInfo(session.fileInfo(folderPath), folderFigures) || !folderFigures.isDirectory) {
            continue;
        }
        auto folder = std::make_shared<MediaFolder>(folderPath, 0);
        for (const QString& file : session.entries(folderPath)) {
            const QString path = folderPath + QLatin1Char('/') + file;
            IosParsers::FileFigures figures;
            // Directories inside an album folder are skipped, not descended into.
            if (!IosParsers::parseAfcFileInfo(session.fileInfo(path), figures) || figures.isDirectory) {
                continue;
            }
            MediaTags tags;
            // Only the last suffix is dropped: "IMG_1.edit.MOV" becomes "IMG_1.edit".
            tags.title = QFileInfo(file).completeBaseName();
            tags.filesize = figures.size;
            tags.modifiedTime = figures.modified;
            tags.mediaType = 4;
            auto record = std::make_shared<MediaRecord>(++id, path, tags);
            // Unlike the running number, the path does not depend on the listing order.
            record->setUID(path);
            // Takes the path from self when it runs; capturing the shared record in its own hook
            // would form a cycle and keep it alive forever. The device is contacted only when a
            // thumbnail is requested.
            record->setThumbnailHook([udid](AsyncTask&, MediaRecord& self, const QString& localPath, QSize size) {
                return DeviceThumbnail::write(afcReader(udid, self.path()), localPath, size)
                           ? int64_t(AsyncTaskResultSucceeded)
                           : int64_t(AsyncTaskResultFailed);
            });
            folder->collection()->append(record);
        }
        folders.append(folder);
    }
    library.folderCollection()->setFolders(folders);
    return true;
}

} // namespace

// Makes no contact with the device: until a load or connection succeeds, the information holds
// just the identifier and platform. The loaders copy the identifier rather than use this, so they
// do not need the IosDevice to be alive.
IosDevice::IosDevice(const QString& udid) : m_udid(udid)
{
    DeviceInfoRecord::Fields fields;
    fields.serialNumber = udid;
    fields.platform = DevicePlatformIOS;
    m_info = std::make_shared<DeviceInfoRecord>(
        fields, [udid](DeviceInfoRecord::Fields& f) { return readValues(udid, f, nullptr); });
    m_statistics = std::make_shared<DeviceInfoRecord>(fields);
    m_music = std::make_shared<MediaLibrary>();
    m_video = std::make_shared<MediaLibrary>();
    m_photo = std::make_shared<MediaLibrary>([udid](MediaLibrary& library) { return readPhotos(udid, library); });
    m_files = std::make_shared<IosFileManager>(udid);
    m_storage =
        std::make_shared<StorageInfosRecord>([udid](StorageInfosRecord::Storages& s) { return readStorage(udid, s); });
}

uint64_t IosDevice::attemptConnection(QString& error)
{
    // Works on a copy, so the shared record changes only after a complete read.
    DeviceInfoRecord::Fields fields = m_info->fields();
    IosParsers::HandshakeOutcome outcome;
    if (!readValues(m_udid, fields, &outcome)) {
        error = outcome.error.isEmpty() ? QStringLiteral("The device's values could not be read.") : outcome.error;
        // The handshake may succeed and the value reading still fail. The outcome then says
        // connected, which must not be returned for a failed attempt, so 4 becomes 0, while a
        // status such as 7 (passcode required) passes through.
        return outcome.connectionStatus == DeviceConnectionConnected ? uint64_t(DeviceConnectionNone)
                                                                     : outcome.connectionStatus;
    }
    m_info->setFields(fields);
    return DeviceConnectionConnected;
}
