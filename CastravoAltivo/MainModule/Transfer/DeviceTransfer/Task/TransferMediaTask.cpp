/*
 * Queues files for one device and transfers them in order on a thread pool worker. Adding a file
 * builds its item and settles its kind, destination, storage and need for conversion; `start` then
 * runs the items until the list ends or `stop` is called. On iOS, items are grouped into library
 * transactions and are settled after each commit. Free space must be read before files are placed:
 * the array form does so, while adding a single file relies on the figures already held. `m_mutex`
 * guards the device, item list, storage roots and completion callback, and is released before
 * items or the callback are called.
 */
#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"

#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFun.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferItemSource.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Basterra/IM_Logger.h"
#include "Devorin/IMobileDevice.h"
#include "Pocketrin/Version.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThreadPool>

namespace {

// The last Android version before storage access changed for SD cards.
const QString kKitKatVersion = QStringLiteral("4.4.1");

// The item kind a file gets: audio, video, and anything else (images too) as other.
uint64_t fileTypeOf(const QString& path)
{
    // The codes differ between the two scales: `filePathMediaType` gives 1 for video and 2 for
    // audio, while the item type has audio as 0 and video as 1, so they must be translated and not
    // cast.
    switch (TransferMediaTask::filePathMediaType(path)) {
    case 2:
        return TransferFileAudio;
    case 1:
        return TransferFileVideo;
    default:
        return TransferFileOther;
    }
}

} // namespace

// One mutex shared by every task, so device file queries from different tasks take turns. Being
// recursive, it lets a thread that already holds it call `fileInfoForfileManager`.
QRecursiveMutex& TransferMediaTask::syncItemFileInfo()
{
    static QRecursiveMutex mutex;
    return mutex;
}

std::shared_ptr<IMobileDevice> TransferMediaTask::destDevice() const
{
    QMutexLocker lock(&m_mutex);
    return m_destDevice;
}

void TransferMediaTask::setDestDevice(const std::shared_ptr<IMobileDevice>& device)
{
    QMutexLocker lock(&m_mutex);
    m_destDevice = device;
}

// Returns a copy of the list, so callers can loop over it and call items without holding the lock
// while others append.
QList<std::shared_ptr<TransferFileItem>> TransferMediaTask::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_transferItemArray;
}

void TransferMediaTask::addWithTransferItemArray(const QList<std::shared_ptr<TransferItemSource>>& sources)
{
    // Placement below subtracts from these figures, so they must be read before the first file is
    // added. Each call starts again from what the device reports.
    if (const auto device = destDevice(); device && device->OSPlatform() != DevicePlatformITunes) {
        reGetAllSdcardPathAndFreeSize();
    }
    for (const auto& source : sources) {
        addTransferItem(source);
    }
    setState(TransferTaskReady);
}

// Video is tested first, so an extension found in both the video and audio lists counts as video
// here, whereas `TransferFun::tagFileType` would call it audio.
int TransferMediaTask::filePathMediaType(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty()) {
        return 0;
    }
    if (extensionListContains(DefaultImportVideoExt, extension)) {
        return 1;
    }
    if (extensionListContains(DefaultImportAudioExt, extension)) {
        return 2;
    }
    if (extensionListContains(DefaultImportImageExt, extension)) {
        return 3;
    }
    return 0;
}

std::shared_ptr<TransferFileItem> TransferMediaTask::addTransferItem(const std::shared_ptr<TransferItemSource>& source)
{
    if (!source) {
        return nullptr;
    }
    const QString path = source->transferFilePath();
    return addLocalToDevicesFile(path, source, fileTypeOf(path));
}

std::shared_ptr<TransferFileItem> TransferMediaTask::addTransferItem(const QString& path)
{
    return addLocalToDevicesFile(path, nullptr, fileTypeOf(path));
}

// Items of kind Other skip the whole placement block and keep the defaults: no device, no
// destination, and a storage figure of -1, which `run` replaces with the total free space. Audio
// and video items get everything they need before the source receives them and before they join
// the list.
std::shared_ptr<TransferFileItem>
TransferMediaTask::addLocalToDevicesFile(const QString& path, const std::shared_ptr<TransferItemSource>& media,
                                         uint64_t fileType)
{
    auto item = std::make_shared<TransferFileItem>(path, fileType);
    item->addDelegate(weak_from_this());
    const auto device = destDevice();
    if (fileType != TransferFileOther) {
        const bool audio = fileType == TransferFileAudio;
        const uint64_t kind = device ? device->OSPlatform() : 0;
        const QString extension = QFileInfo(path).suffix();
        const bool supported = audio ? TransferFun::isAudioSupportByDevice(kind, extension)
                                     : TransferFun::isVideoSupportByDevice(kind, extension);
        const QFileInfo source(path);
        const int64_t size = source.isFile() ? source.size() : 0;
        QString destination = path;
        bool internal = false;
        // These platforms get no storage choice: the item sees the free space of both storages
        // together, nothing is deducted, and the destination stays the source path.
        if (kind == DevicePlatformIOS || kind == DevicePlatformAnyFormat) {
            item->setStorageFreeSize(m_systemFreeSize.load() + m_sdCardFreeSize.load());
        } else {
            m_totalFileSize += size;
            // Each storage's free space goes down by what is placed on it, so a later file sees
            // what the earlier ones left, whatever its kind.
            const int64_t need = size + kReserveBytes;
            // The SD card is preferred and system storage takes the rest. The reserve is charged
            // for each file: with the reserve plus 100 bytes free on the card, a first file of 60
            // leaves 40 there, so a second file of 60 goes to system storage.
            const bool useSD = m_sdCardFreeSize.load() >= need;
            internal = !useSD;
            std::atomic<int64_t>& storage = useSD ? m_sdCardFreeSize : m_systemFreeSize;
            // Stored before the deduction, so the item sees the space that includes its own share.
            item->setStorageFreeSize(storage.load());
            // When neither storage has room, the file is still assigned to system storage but
            // nothing is deducted, which keeps the figure from being driven down by a file that
            // does not fit.
            if (storage.load() >= need) {
                storage -= need;
            }
            const QString folder = sdCardUpdatePath(userSelectedPath(audio), useSD);
            // The name must already carry the extension of the converted file. An unsupported
            // "a.b.flac" becomes "a.b.mp3", since `completeBaseName` drops only the last suffix.
            const QString name =
                supported ? source.fileName()
                          : source.completeBaseName() + (audio ? QStringLiteral(".mp3") : QStringLiteral(".mp4"));
            destination = folder + QLatin1Char('/') + name;
        }
        // Style 2 needs both a destination other than system storage and an OS version above
        // 4.4.1; otherwise the style is 1.
        item->setWriteSDCardStyle(internal ? 1 : (isSystemLargeThanKitKat() ? 2 : 1));
        item->setDestMobileDevice(device);
        item->setWriteDestFilePath(destination);
        item->setFileSize(size);
        item->setIsNeedConverter(!supported);
    }
    if (media) {
        item->addDelegate(media);
        media->setTransferItem(item);
    }
    // Locked only for the append, because `destDevice` and `sdCardUpdatePath` above take the same
    // mutex themselves.
    QMutexLocker lock(&m_mutex);
    m_transferItemArray.append(item);
    return item;
}

void TransferMediaTask::setConverterCompleted(std::function<void(TransferMediaTask&)> completed)
{
    QMutexLocker lock(&m_mutex);
    m_completed = std::move(completed);
}

// The task must be owned by a std::shared_ptr, or `shared_from_this` throws. The captured pointer
// keeps the task alive until `run` returns, even if the caller lets go of it.
void TransferMediaTask::start()
{
    IM_Logger::share().logInfo("TransferMediaTask start");
    GaCollectManager::shareNewGaCollectManager().sendCollectAction(QStringLiteral("Transfer"),
                                                                   QStringLiteral("TransferStart"));
    QThreadPool::globalInstance()->start([self = shared_from_this()] { self->run(); });
}

void TransferMediaTask::stop()
{
    // The flag goes up before the items are stopped, so `run` does not move on to a further item
    // once the current one gives way.
    m_stopTransfer = true;
    for (const auto& item : items()) {
        item->stopTransfer();
    }
}

void TransferMediaTask::run()
{
    QList<std::shared_ptr<TransferFileItem>> batch;
    setState(TransferTaskRunning);
    const auto device = destDevice();
    const bool batching = device && device->OSPlatform() == DevicePlatformIOS;
    if (batching) {
        taskBeginTransaction();
    }
    int counter = 0;
    // The list is fetched again on each pass, so items appended during the run are also
    // transferred.
    for (qsizetype index = 0; index < items().size(); ++index) {
        if (m_stopTransfer) {
            break;
        }
        const auto item = items().at(index);
        if (device && device->OSPlatform() == DevicePlatformAndroid) {
            // A destination that already holds data gets a numbered name instead of being written
            // over. An empty file there does not count, and its path is kept.
            if (const auto info = fileInfoForfileManager(item->writeDestFilePath()); info && info->length() > 0) {
                // The null `isExist` turns off matching by size, so the search goes on until it
                // finds a name not in use.
                item->setWriteDestFilePath(getUnUsedFileName(item->writeDestFilePath(), -1, nullptr));
            }
        }
        if (item->isStop()) {
            continue;
        }
        const int64_t placed = item->storageFreeSize();
        // A figure of -1 means the item was not placed on a storage, so it is measured against
        // both together.
        item->startTransfer(placed >= 0 ? placed : m_systemFreeSize.load() + m_sdCardFreeSize.load());
        const int before = counter++;
        if (batching) {
            batch.append(item);
            // `before` counts from 0, so the batch closes on item number `kBatchSize`: with a size
            // of 3, the values 0, 1 and 2 pass and the third item triggers the commit.
            if (before >= kBatchSize - 1) {
                if (m_stopTransfer) {
                    // Leaves the full batch in place, so the commit after the loop handles it once
                    // and no new transaction is opened.
                    break;
                }
                commitBatch(batch, true);
                taskBeginTransaction();
                counter = 0;
            }
        }
    }
    // A stopped iOS run still commits what it wrote, and every item of the last batch hears how
    // it ended, whether the device takes transactions or not.
    if (batching && !batch.isEmpty()) {
        commitBatch(batch, m_supportTransaction || m_stopTransfer);
    }
    setState(TransferTaskFinished);
    std::function<void(TransferMediaTask&)> completed;
    {
        QMutexLocker lock(&m_mutex);
        completed = m_completed;
    }
    // Called on the worker thread after the state is already finished, and from a copy taken under
    // the lock, so the callback can use accessors that lock `m_mutex`.
    if (completed) {
        completed(*this);
    }
}

// Settles a group of items in a fixed order: wait for the writes, commit if asked, fix each
// status, report, then empty the list for the next group. With `commit` false the items are still
// settled and reported.
void TransferMediaTask::commitBatch(QList<std::shared_ptr<TransferFileItem>>& batch, bool commit)
{
    // The commit takes only what is written, and no item may hear of its write after its end.
    for (const auto& item : batch) {
        item->waitForWrite();
    }
    if (commit) {
        taskCommitTransaction();
    }
    for (const auto& item : batch) {
        const uint64_t status = item->itemStatus();
        // Only items without an outcome are changed. A failed or cancelled item keeps its own
        // status, and the status is set before the report because listeners read it from the item.
        if (status == TransferItemNew || status == TransferItemWriting) {
            item->setItemStatus(m_stopTransfer ? TransferItemCancelled : TransferItemDone);
        }
        item->sendItemFinished();
    }
    batch.clear();
}

// Looks for the media manager first and then the music manager, the same order as
// `taskBeginTransaction`, so that a commit reaches the manager on which the transaction was begun.
// Null for platforms other than iOS.
std::shared_ptr<IMediaManager> TransferMediaTask::transactionManager() const
{
    const auto device = destDevice();
    if (!device || device->OSPlatform() != DevicePlatformIOS) {
        return nullptr;
    }
    if (const auto* provider = dynamic_cast<const IMediaManagerProvider*>(device.get())) {
        if (auto media = provider->mediaManager()) {
            return media;
        }
    }
    return device->musicManager();
}

void TransferMediaTask::taskBeginTransaction()
{
    const auto device = destDevice();
    if (!device || device->OSPlatform() != DevicePlatformIOS) {
        return;
    }
    const auto music = device->musicManager();
    // This capability bit decides only when the device is a provider that returned no media
    // manager. With a media manager it is ignored, and for a device that is no provider, having a
    // music manager is enough.
    bool support = music && (music->supportSyncMethods() & IMediaManager::kSupportsTransactions) != 0;
    const auto* provider = dynamic_cast<const IMediaManagerProvider*>(device.get());
    const auto media = provider ? provider->mediaManager() : nullptr;
    std::shared_ptr<IMediaManager> target;
    if (media) {
        target = media;
        support = true;
    } else if (!provider || support) {
        target = music;
        support = music != nullptr;
    }
    // Kept for the end of `run`, where it decides whether the last batch is committed when the run
    // was not stopped.
    m_supportTransaction = support;
    if (support && target) {
        target->beginTransaction();
    }
}

void TransferMediaTask::taskCommitTransaction()
{
    if (const auto target = transactionManager()) {
        if (const auto task = target->commit({}, {})) {
            // Blocks the worker until the commit has ended, so `commitBatch` reports its items
            // only afterwards.
            task->waitDone();
        }
    }
}

void TransferMediaTask::reGetAllSdcardPathAndFreeSize()
{
    const auto device = destDevice();
    const auto storages = device ? device->deviceStorageInfos() : nullptr;
    const auto card = storages ? storages->card() : nullptr;
    const auto external = storages ? storages->externalCard() : nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // "Card" is the system storage and "external card" the SD card. A missing storage leaves
        // an empty root, which `sdCardUpdatePath` replaces with the default one.
        m_systemPath = card ? card->StoreMediumrootPath() : QString();
        m_sdCardPath = external ? external->StoreMediumrootPath() : QString();
    }
    m_systemFreeSize = freeSizeInCard();
    m_sdCardFreeSize = freeSizeInExternalCard();
    // The test is strict, so 4.4.1 itself does not pass but 4.4.2 does. Without device info the
    // flag is false and items get write style 1.
    const auto info = device ? device->deviceInfo() : nullptr;
    // By numeric parts: Android 10 is later than 4.4.1.
    m_isSystemLargeThanKitKat = info && Version(info->OSVersion()).compare(Version(kKitKatVersion)) > 0;
}

int64_t TransferMediaTask::freeSizeInCard() const
{
    const auto device = destDevice();
    return QVMobileDeviceItem::freeSizeInCard(device ? device->deviceStorageInfos() : nullptr);
}

int64_t TransferMediaTask::freeSizeInExternalCard() const
{
    const auto device = destDevice();
    return QVMobileDeviceItem::freeSizeInExternalCard(device ? device->deviceStorageInfos() : nullptr);
}

// Joins a storage root and a folder with a slash between them: root "/storage/x" with "Music" or
// "/Music" gives "/storage/x/Music".
QString TransferMediaTask::sdCardUpdatePath(const QString& subFolder, bool extSdcard) const
{
    QString root;
    {
        QMutexLocker lock(&m_mutex);
        root = extSdcard ? m_sdCardPath : m_systemPath;
    }
    if (root.isEmpty()) {
        root = kDefaultStorageRoot;
    }
    QString folder = subFolder.isEmpty() ? QStringLiteral("/") : subFolder;
    if (!folder.startsWith(QLatin1Char('/'))) {
        folder.prepend(QLatin1Char('/'));
    }
    return root + folder;
}

QString TransferMediaTask::userSelectedPath(bool isAudio)
{
    return isAudio ? QStringLiteral("/Music") : QStringLiteral("/Video");
}

// Null covers several cases: no device, no file manager, an empty path, or no info returned for
// the path. Callers treat them all as "nothing there".
std::shared_ptr<IFileInfo> TransferMediaTask::fileInfoForfileManager(const QString& devicePath) const
{
    const auto device = destDevice();
    const auto files = device ? device->fileManager() : nullptr;
    if (!files || devicePath.isEmpty()) {
        return nullptr;
    }
    QMutexLocker lock(&syncItemFileInfo());
    return files->getFileInfo(devicePath);
}

// `fileLength` is written only when the file is found, so the caller must give it a starting
// value.
bool TransferMediaTask::existsPhoneFileName(const QString& name, const QString& folder, int64_t* fileLength) const
{
    const auto info = fileInfoForfileManager(folder + QLatin1Char('/') + name);
    if (info && fileLength) {
        *fileLength = info->length();
    }
    return info != nullptr;
}

// Finds a numbered name in the same folder. The given path itself is not tested, so the caller
// checks first whether it is taken. When `isExist` is passed, a numbered file whose length equals
// `fileSize` is taken as the same file: its path is returned and the flag is set to true.
QString TransferMediaTask::getUnUsedFileName(const QString& devicePath, int64_t fileSize, bool* isExist) const
{
    static const QRegularExpression counted(QStringLiteral("^(.+)\\((\\d*)\\)$"));
    if (isExist) {
        *isExist = false;
    }
    const QFileInfo info(devicePath);
    QString base = info.completeBaseName();
    // An existing counter is dropped, not extended: "a(3).mp3" gives base "a", and the search
    // starts again at "a(1).mp3". A name that is only "(1)" has nothing before the bracket, so it
    // is kept and becomes "(1)(1)".
    if (const auto match = counted.match(base); match.hasMatch()) {
        base = match.captured(1);
    }
    const QString extension = info.suffix();
    const QString folder = info.path();
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = QStringLiteral("%1(%2)").arg(base).arg(n) +
                                  (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        int64_t length = 0;
        if (!existsPhoneFileName(candidate, folder, &length)) {
            return folder + QLatin1Char('/') + candidate;
        }
        if (isExist && length == fileSize) {
            *isExist = true;
            return folder + QLatin1Char('/') + candidate;
        }
    }
    // With all 99999 numbers taken, the path comes back unchanged.
    return devicePath;
}
