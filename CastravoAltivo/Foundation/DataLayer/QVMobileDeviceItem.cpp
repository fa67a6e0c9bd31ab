/*
 * Wraps one attached device: answers questions about it, loads its libraries, builds the album of
 * its videos, copies media to the computer and lengthens an Android phone's screen timeout.
 * syncLoadDeviceItemData fills the album, which readers then fetch through cameraVideoNode.
 * Loading and copying block the calling thread until the device has answered. One mutex serialises
 * loading, another guards the album and the transfer rows, so these stay readable during a long
 * load.
 */
#include "Foundation/DataLayer/QVMobileDeviceItem.h"

#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/FormatSupportUtil.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"
#include "Platform/PlacedFile.h"
#include "Platform/UserDefaults.h"
#include "Pocketrin/Utils.h"
#include "Robelka/AdbHelper.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Category bits of Android videos the album shows.
constexpr uint64_t kAlbumCategories = 0x2 | 0x10 | 0x200 | 0x1000;
// Compared as a plain number and not as a mask: 7 is still accepted, 8 and above are left out.
constexpr uint64_t kMaxAttributes = 7;
// A card reporting at most this many bytes is a placeholder: the memory's figures count.
constexpr int64_t kPlaceholderCardBytes = 99;

// A null task means there is nothing to wait for, so callers can pass the result of load directly.
void waitFor(const std::shared_ptr<IAsyncTask>& task)
{
    if (task) {
        task->waitDone();
    }
}

// Runs `visit` on each media object of the library's folders, in order.
template <class Visit> void forEachMedia(const std::shared_ptr<IMediaManager>& library, Visit visit)
{
    const auto folders = library ? library->folders() : nullptr;
    for (int64_t f = 0; folders && f < folders->count(); ++f) {
        const auto folder = folders->item(f);
        const auto items = folder ? folder->items() : nullptr;
        for (int64_t i = 0; items && i < items->count(); ++i) {
            // The object may be null, so each visitor checks it before use.
            visit(items->item(i));
        }
    }
}

int64_t freeOf(const std::shared_ptr<IStorageInfo>& storage)
{
    return storage ? storage->total() - storage->used() : 0;
}

} // namespace

// Both the writer and the reader of the setting build the key here, so they agree on it. Serial
// "A1" gives "A1_SettingOffTimeout".
QString QVMobileDeviceItem::screenOffTimeoutKey(const QString& serial)
{
    return serial + QStringLiteral("_SettingOffTimeout");
}

QVMobileDeviceItem::QVMobileDeviceItem(std::shared_ptr<IMobileDevice> device) : m_device(std::move(device)) {}

QVMobileDeviceItem::~QVMobileDeviceItem()
{
    // The rows hold widgets: an item dropped on a device thread lets them go on the GUI thread.
    if (m_tranferArray && !MainQueue::isMainThread()) {
        // Moving the pointer into the closure leaves the member empty, so this thread's
        // destruction of the item does not release the rows. The closure is mutable because reset
        // changes its captured copy.
        MainQueue::async([rows = std::move(m_tranferArray)]() mutable { rows.reset(); });
    }
}

std::shared_ptr<QVMediaListNode> QVMobileDeviceItem::cameraVideoNode() const
{
    QMutexLocker lock(&m_mutex);
    return m_cameraVideoNode;
}

std::shared_ptr<TransferDataItemList> QVMobileDeviceItem::tranferArray()
{
    QMutexLocker lock(&m_mutex);
    // The list is made on first request, so an item that was never asked for rows has nothing to
    // hand over when it is destroyed.
    if (!m_tranferArray) {
        m_tranferArray = std::make_shared<TransferDataItemList>();
    }
    return m_tranferArray;
}

bool QVMobileDeviceItem::isOnline() const
{
    return m_device && m_device->connectionStatus() == DeviceConnectionConnected;
}

// Gives 0 without a device. The accessors below likewise turn a missing device or missing info
// into an empty or zero answer, so callers need no null checks of their own.
uint64_t QVMobileDeviceItem::connectStatus() const
{
    return m_device ? m_device->connectionStatus() : 0;
}

std::shared_ptr<IDeviceInfo> QVMobileDeviceItem::deviceInfo() const
{
    return m_device ? m_device->deviceInfo() : nullptr;
}

QString QVMobileDeviceItem::deviceName() const
{
    const auto info = deviceInfo();
    return info ? info->displayName() : QString();
}

QString QVMobileDeviceItem::serialNumber() const
{
    const auto info = deviceInfo();
    return info ? info->serialNumber() : QString();
}

uint64_t QVMobileDeviceItem::platform() const
{
    const auto info = deviceInfo();
    return info ? info->OSPlatform() : 0;
}

std::shared_ptr<Version> QVMobileDeviceItem::deviceVersion() const
{
    const auto info = deviceInfo();
    return Version::createFromString(info ? info->OSVersion() : QString());
}

void QVMobileDeviceItem::syncLoadDeviceItemData(const std::function<void()>& callback)
{
    Q_UNUSED(callback);
    if (!m_device) {
        return;
    }
    // Held for the whole load: a second caller waits here, then finds m_isLoaded set and returns
    // without loading again.
    QMutexLocker load(&m_loadMutex);
    if (m_isLoaded) {
        return;
    }
    if (const auto music = m_device->musicManager(); music && music->syncState() != ILoadable::kSyncStateSynchronised) {
        waitFor(music->load({}, {}));
    }
    // Leaving here keeps m_isLoaded false, so a later call tries again and skips the libraries
    // that are already synchronised. The same check follows the video library, as the device can
    // be unplugged during either wait.
    if (m_device->IsDeviceRemoved()) {
        return;
    }
    if (const auto video = m_device->videoManager(); video && video->syncState() != ILoadable::kSyncStateSynchronised) {
        waitFor(video->load({}, {}));
        buildAndroidAlbum();
    }
    if (m_device->IsDeviceRemoved()) {
        return;
    }
    if (const auto photo = m_device->photoManager(); photo && photo->syncState() != ILoadable::kSyncStateSynchronised) {
        waitFor(photo->load({}, {}));
        buildIOSAlbum();
    }
    m_isLoaded = true;
}

// The album is completed before the lock is taken and then swapped in as a whole. A reader sees
// the old album or the new one, never a half-filled one, and a reader still holding the old one
// keeps it alive.
void QVMobileDeviceItem::setAlbum(const QList<std::shared_ptr<QVMediaNode>>& nodes)
{
    auto album = std::make_shared<QVMediaListNode>();
    album->setListTitle(kMoviesTitle);
    album->setMediaItems(nodes);
    QMutexLocker lock(&m_mutex);
    m_cameraVideoNode = album;
}

// Returns before setAlbum on other platforms, so the album built for an iOS device is not replaced
// by an empty one.
void QVMobileDeviceItem::buildAndroidAlbum()
{
    if (platform() != DevicePlatformAndroid) {
        return;
    }
    const QString serial = serialNumber();
    QList<std::shared_ptr<QVMediaNode>> nodes;
    forEachMedia(m_device->videoManager(), [&](const std::shared_ptr<IMedia>& media) {
        // Entries without an id or with a zero size are dropped. The category needs only one bit
        // in common with the mask: 0x10 passes, 0x4 does not.
        if (!media || media->Id() == 0 || media->attributes() > kMaxAttributes || media->filesize() == 0 ||
            media->dbSize() == 0 || (media->category() & kAlbumCategories) == 0) {
            return;
        }
        if (auto node = QVMediaNode::createWithIMedia(media, serial)) {
            node->setIsiOSItem(false);
            nodes.append(node);
        }
    });
    setAlbum(nodes);
}

void QVMobileDeviceItem::buildIOSAlbum()
{
    if (platform() != DevicePlatformIOS) {
        return;
    }
    const QString serial = serialNumber();
    QList<std::shared_ptr<QVMediaNode>> nodes;
    forEachMedia(m_device->photoManager(), [&](const std::shared_ptr<IMedia>& media) {
        // The album comes from the photo library here, which also holds pictures, so the file's
        // suffix decides what counts as a video.
        if (!media || media->Id() == 0 || media->filesize() == 0 || media->dbSize() == 0 ||
            !FormatSupportUtil::isiOSVideoSupportType(QFileInfo(media->path()).suffix())) {
            return;
        }
        if (auto node = QVMediaNode::createWithIMedia(media, serial)) {
            node->setIsiOSItem(true);
            nodes.append(node);
        }
    });
    setAlbum(nodes);
}

// Blocks until the attempt is over. For a non-null node every way out sets the progress to 100,
// failures included, so 100 means finished and not succeeded. The local path changes only after a
// copy has been put in place.
void QVMobileDeviceItem::downloadMediaFile(const std::shared_ptr<QVMediaNode>& node)
{
    if (!node) {
        return;
    }
    const uint64_t kind = platform();
    QString target = node->localPath();
    const QFileInfo existing(target);
    // A file already there is this node's copy only at the node's size; else the copy takes a free
    // name beside it, and what is there stays.
    if (!target.isEmpty() && Utils::fileExsit(target) && existing.isFile() && existing.size() == node->size()) {
        node->setExportProgress(100);
        return;
    }
    if (!target.isEmpty() && Utils::fileExsit(target)) {
        // completeBaseName cuts at the last dot only, so "a.b.mp4" is split into "a.b" and "mp4"
        // and nothing of the name is lost.
        target =
            CommonFunUI::getNoExistsFileName(existing.completeBaseName(), existing.absolutePath(), existing.suffix());
    }
    if (target.isEmpty() || (kind != DevicePlatformIOS && kind != DevicePlatformAndroid)) {
        node->setExportProgress(100);
        return;
    }
    // The copy goes to a fresh file made here (random name, O_EXCL|O_NOFOLLOW) and is renamed
    // into place only when complete, so no half copy ever shows as the local file.
    const QString temporary = PlacedFile::temporaryNameFor(target);
    // The descriptor only claims the name and is closed again, because both ways of copying write
    // by path.
    const int fd = PlacedFile::createExclusive(temporary, O_WRONLY, 0644);
    if (fd < 0) {
        IM_Logger::share().logError("No temporary file for the device copy: %s", strerror(errno));
        node->setExportProgress(100);
        return;
    }
    ::close(fd);
    QString why;
    // Placing is tried only after a full copy. When the copy itself fails, `why` stays empty and
    // no placing error is logged.
    if (copyFromDevice(node, temporary) && PlacedFile::place(temporary, target, &why)) {
        node->setLocalPath(target);
    } else {
        if (!why.isEmpty()) {
            IM_Logger::share().logError("The device copy could not be put in place: %s", qUtf8Printable(why));
        }
        // Either failure can leave the temporary file behind, so it is removed here.
        QFile::remove(temporary);
    }
    node->setExportProgress(100);
}

bool QVMobileDeviceItem::copyFromDevice(const std::shared_ptr<QVMediaNode>& node, const QString& temporaryPath)
{
    const QString devicePath = node->devicePath();
    if (platform() == DevicePlatformIOS) {
        const auto files = m_device->fileManager();
        // The task gets a bare pointer to the node. Waiting for the task before returning keeps
        // the node valid, as the caller holds its shared pointer that long.
        const auto task = files ? files->readFile(devicePath, temporaryPath, node.get(), {}) : nullptr;
        if (!task) {
            return false;
        }
        task->waitDone();
        // The caller has already made the file empty, so its existence proves nothing; only a size
        // above zero shows that data arrived.
        return task->result() == AsyncTaskResultSucceeded && QFileInfo(temporaryPath).size() > 0;
    }
    const QString serial = serialNumber();
    auto pulled = [&](const QString& path) {
        return AdbHelper::pull(serial, path, temporaryPath).ok() && QFileInfo(temporaryPath).size() > 0;
    };
    if (pulled(devicePath)) {
        return true;
    }
    // Older phones expose the same storage under another name.
    const QString legacy =
        QString(devicePath).replace(QStringLiteral("emulated/0/"), QStringLiteral("emulated/legacy/"));
    // For example /storage/emulated/0/DCIM/a.mp4 becomes /storage/emulated/legacy/DCIM/a.mp4. A
    // path without that part comes out unchanged, and the pull that just failed is not repeated.
    return legacy != devicePath && pulled(legacy);
}

int64_t QVMobileDeviceItem::freeSizeInCard(const std::shared_ptr<IDeviceStorageInfos>& storages)
{
    const auto card = storages ? storages->card() : nullptr;
    if (!card) {
        return 0;
    }
    // A card with total 0 gives the memory's free space; one with total 1000 and used 400 gives
    // 600. Without any card object the answer is 0 and the memory is not consulted.
    return card->total() > kPlaceholderCardBytes ? freeOf(card) : freeOf(storages->memory());
}

int64_t QVMobileDeviceItem::freeSizeInExternalCard(const std::shared_ptr<IDeviceStorageInfos>& storages)
{
    return storages ? freeOf(storages->externalCard()) : 0;
}

int64_t QVMobileDeviceItem::freeSizeInCard() const
{
    return freeSizeInCard(m_device ? m_device->deviceStorageInfos() : nullptr);
}

int64_t QVMobileDeviceItem::freeSizeInExternalCard() const
{
    return freeSizeInExternalCard(m_device ? m_device->deviceStorageInfos() : nullptr);
}

bool QVMobileDeviceItem::adjustDeviceScreenOffTimeout()
{
    // The cheap checks come first, so adb is started only for an attached Android device of a
    // suitable version whose flag has been set.
    if (!m_device || m_device->IsDeviceRemoved() || platform() != DevicePlatformAndroid ||
        deviceVersion()->compare(Version::createFromString(QStringLiteral("4.2"))) < 1) {
        return false;
    }
    const QString serial = serialNumber();
    if (!UserDefaults::standard().boolForKey(screenOffTimeoutKey(serial))) {
        return false;
    }
    const QString answer = AdbHelper::pipeExecuteCmd(
        AdbHelper::shellArguments({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("system"),
                                   QStringLiteral("screen_off_timeout")}),
        serial);
    bool ok = false;
    const qlonglong timeout = answer.trimmed().toLongLong(&ok);
    // An answer that is no number is refused, as is a timeout already longer than ours, so the
    // user's setting is never shortened.
    if (!ok || timeout < 1 || timeout > kScreenOffTimeoutMs) {
        return false;
    }
    const QString put = AdbHelper::pipeExecuteCmd(
        AdbHelper::shellArguments({QStringLiteral("settings"), QStringLiteral("put"), QStringLiteral("system"),
                                   QStringLiteral("screen_off_timeout"), QString::number(kScreenOffTimeoutMs)}),
        serial);
    // `settings put` prints nothing when it works, so any output counts as failure.
    return put.isEmpty();
}

// Only records the wish for this serial number; the phone itself is changed by
// adjustDeviceScreenOffTimeout, which reads the flag.
void QVMobileDeviceItem::settingDeviceScreenOffUserDefaults()
{
    if (platform() != DevicePlatformAndroid) {
        return;
    }
    UserDefaults::standard().setBool(true, screenOffTimeoutKey(serialNumber()));
    UserDefaults::standard().synchronize();
}

QString QVMobileDeviceItem::deviceTitle(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return QString();
    }
    const auto info = device->deviceInfo();
    QString name = info ? info->displayName() : QString();
    // The platform is asked of the device and not of its info, so an Android device without info
    // still gets the Android default name.
    if (device->OSPlatform() == DevicePlatformAndroid) {
        if (name.isEmpty()) {
            name = kDefaultAndroidDeviceName;
        }
        return CommonFunUI::samsungToSamSung(name);
    }
    return name.isEmpty() ? kDefaultOtherDeviceName : name;
}
