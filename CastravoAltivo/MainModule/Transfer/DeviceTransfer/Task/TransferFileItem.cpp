/*
 * Takes one media file to a device: checks it, converts it if needed, makes a record in the
 * device's library and starts that record's write. startTransfer does this on the calling thread
 * and blocks during a conversion and, for Android, during the write. The converter and the write
 * task report back through callbacks, which set the status and pass progress on to the listeners.
 * sendItemFinished tells the listeners about the end once at most; after an iOS write it is not
 * called from here but left to the caller. The mutex guards the paths, tasks, device and listeners
 * shared between these threads.
 */
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItem.h"

#include "Foundation/GlobalDefine/GlobalDefineConstants.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFun.h"

#include "Basterra/IM_Logger.h"
#include "Devorin/IMobileDevice.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/Velmora.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

// While converting, the stop flag is looked at every step but the task's state only once per
// interval, so a stop is noticed after about 100 ms and not a whole second.
constexpr int kPollStepMs = 100;
constexpr int kPollIntervalMs = 1000;

uint64_t nowMs()
{
    return uint64_t(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

std::shared_ptr<TransferFileItem> TransferFileItem::initWithAudioFilePath(const QString& path)
{
    return std::make_shared<TransferFileItem>(path, TransferFileAudio);
}

std::shared_ptr<TransferFileItem> TransferFileItem::initWithVideoFilePath(const QString& path)
{
    return std::make_shared<TransferFileItem>(path, TransferFileVideo);
}

std::shared_ptr<TransferFileItem> TransferFileItem::initWithOtherFilePath(const QString& path)
{
    return std::make_shared<TransferFileItem>(path, TransferFileOther);
}

TransferFileItem::TransferFileItem(const QString& path, uint64_t fileType)
    : m_sourcePath(path), m_fileType(fileType), m_filePath(path)
{
}

TransferFileItem::~TransferFileItem()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void TransferFileItem::addDelegate(const std::weak_ptr<TransferFileItemDelegate>& listener)
{
    // Expired listeners are ignored, and one already in the list is not added again, since it
    // would then get every report twice.
    const auto live = listener.lock();
    if (!live) {
        return;
    }
    QMutexLocker lock(&m_mutex);
    for (const auto& known : m_listeners) {
        if (known.lock() == live) {
            return;
        }
    }
    m_listeners.push_back(listener);
}

void TransferFileItem::removeDelegate(const TransferFileItemDelegate* listener)
{
    QMutexLocker lock(&m_mutex);
    // Expired entries are dropped along the way, so the list does not fill up with dead listeners.
    std::erase_if(m_listeners, [listener](const auto& known) {
        const auto live = known.lock();
        return !live || live.get() == listener;
    });
}

QString TransferFileItem::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

int64_t TransferFileItem::fileSize()
{
    const int64_t stored = m_fileSize.load();
    // Only a positive size is kept. A 0 or -1 is measured again on the next call, so a file that
    // appears or fills later is still found; -1 stands for a path that is not an existing file.
    if (stored > 0) {
        return stored;
    }
    const QFileInfo info(m_sourcePath);
    const int64_t measured = info.isFile() ? info.size() : -1;
    m_fileSize.store(measured);
    return measured;
}

QString TransferFileItem::errorText() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorText;
}

void TransferFileItem::setErrorText(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_errorText = text;
}

QString TransferFileItem::writeDestFilePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeDestFilePath;
}

void TransferFileItem::setWriteDestFilePath(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_writeDestFilePath = path;
}

std::shared_ptr<IMobileDevice> TransferFileItem::destMobileDevice() const
{
    QMutexLocker lock(&m_mutex);
    return m_device.lock();
}

void TransferFileItem::setDestMobileDevice(const std::shared_ptr<IMobileDevice>& device)
{
    QMutexLocker lock(&m_mutex);
    m_device = device;
    // The device is held weakly, so its platform is noted now and stays known after the device is
    // gone.
    m_platform = device ? device->OSPlatform() : 0;
}

std::shared_ptr<IM_ConvertTask> TransferFileItem::convertTask() const
{
    QMutexLocker lock(&m_mutex);
    return m_convertTask;
}

// Status and text are set before the report, because listeners get the item itself and may read
// both. A null error leaves the earlier text in place.
void TransferFileItem::fail(uint64_t status, const QString& error)
{
    setItemStatus(status);
    if (!error.isNull()) {
        setErrorText(error);
    }
    sendItemFinished();
}

void TransferFileItem::startTransfer(int64_t freeBytes)
{
    // An item stopped before its start ends here without a status change or a report.
    if (isStop()) {
        return;
    }
    // A file exactly as large as the free space passes. A missing file has size -1, passes too
    // when free space is not negative, and is caught as empty in startWriteFile.
    if (fileSize() > freeBytes) {
        fail(TransferItemFailed, kErrorNoSpace);
        return;
    }
    if (fileType() == TransferFileOther) {
        IM_Logger::share().logInfo("unsurport file : %s", qUtf8Printable(m_sourcePath));
        fail(TransferItemFailed, kErrorUnsupported);
        return;
    }
    if (isNeedConverter()) {
        // convert returns no result and only logs its errors; startWriteFile learns from the
        // task's state whether there is a copy to write.
        convert();
    }
    startWriteFile();
}

void TransferFileItem::convert()
{
    IM_Logger::share().logInfo("startConverterItem:%s", qUtf8Printable(m_sourcePath));
    // Lets an application quit cancel the conversion. The matching removal stands after the catch,
    // so a standard exception does not leave the handler registered.
    NotificationCenter::defaultCenter().addObserver(this, AppWillQuitNotification,
                                                    [this](const Notification&) { closeConverteringTask(); });
    try {
        // A folder of this run's own (0700): names never collide with another run's, and nobody
        // else can swap the output for something else before it is written to the device.
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/CastravoTransfer-XXXXXX"));
        if (folder->isValid()) {
            const bool video = fileType() == TransferFileVideo;
            const QString output = folder->filePath(QFileInfo(m_sourcePath).completeBaseName() +
                                                    (video ? QStringLiteral(".mp4") : QStringLiteral(".mp3")));
            // The converter gets a weak pointer to the item: the item holds the task, so a strong
            // one could keep both alive for good. It works only for items owned by a shared_ptr,
            // as the init functions make them.
            auto task = video ? Velmora::createConvertTaskToMP4(m_sourcePath, output, weak_from_this())
                              : Velmora::createConvertTaskToMP3(m_sourcePath, output, weak_from_this());
            {
                // Stored before the start, so stopTransfer on another thread can find the task.
                // The folder has to live in a member because its destructor deletes the converted
                // copy.
                QMutexLocker lock(&m_mutex);
                m_convertTask = task;
                m_convertFolder = std::move(folder);
            }
            if (task && !isStop()) {
                // The start is queued to the main thread while this thread waits below, so a file
                // that needs converting must not be started from the main thread: the queued start
                // would never get its turn.
                MainQueue::async([task] { task->start(); });
                while (!isStop() && int32_t(task->state()) <= ConvertTaskStateConverting) {
                    for (int waited = 0; waited < kPollIntervalMs && !isStop(); waited += kPollStepMs) {
                        QThread::msleep(kPollStepMs);
                    }
                }
            }
        } else {
            // No task has been stored on this path, so startWriteFile goes on to report a failed
            // conversion.
            IM_Logger::share().logError("No private folder for the converted copy: %s",
                                        qUtf8Printable(folder->errorString()));
        }
    } catch (const std::exception& error) {
        IM_Logger::share().logError("ConverterItem exception:%s", error.what());
    }
    NotificationCenter::defaultCenter().removeObserver(this, AppWillQuitNotification);
}

void TransferFileItem::startWriteFile()
{
    const auto device = destMobileDevice();
    if (!device || device->IsDeviceRemoved()) {
        fail(TransferItemFailed, kErrorRemoved);
        return;
    }
    if (!device->IsOnline()) {
        fail(TransferItemFailed, kErrorOffline);
        return;
    }
    // Reads the stored size without measuring, so fileSize must have run before, as it does in
    // startTransfer. A missing file, stored as -1, also ends up here.
    if (m_fileSize.load() <= 0) {
        fail(TransferItemEmpty, kErrorEmpty);
        return;
    }
    if (isNeedConverter()) {
        const auto task = convertTask();
        IM_Logger::share().logInfo("_converterTask state:%d", task ? int(task->state()) : -1);
        if (!task || task->state() != ConvertTaskStateSucceeded) {
            IM_Logger::share().logError("%s", qUtf8Printable(m_sourcePath));
            removeConvertedCopy();
            fail(TransferItemConvertFailed, kErrorConvertFailed);
            return;
        }
        QMutexLocker lock(&m_mutex);
        // From here on filePath names the converted copy, while m_sourcePath keeps the original.
        m_filePath = task->outputFile();
    }
    syncWriteStyle(device);
    if (fileType() == TransferFileVideo) {
        writeVideo(device);
    } else if (fileType() == TransferFileAudio) {
        writeAudio(device);
    }
}

void TransferFileItem::syncWriteStyle(const std::shared_ptr<IMobileDevice>& device) const
{
    // The style is a setting of the device, not of this item, so an earlier write may have left
    // another value there.
    if (device->WriteSDCardStyle() != writeSDCardStyle()) {
        device->setWriteSDCardStyle(writeSDCardStyle());
    }
}

void TransferFileItem::writeAudio(const std::shared_ptr<IMobileDevice>& device)
{
    setItemStatus(TransferItemWriting);
    const auto music = device->musicManager();
    const auto songs = music ? music->musics() : nullptr;
    // Stays null for other platforms or when the device has no music library; writeRecord turns
    // that into a failure.
    std::shared_ptr<IMedia> record;
    if (platform() == DevicePlatformIOS && songs) {
        // iOS records are named after the file and filled with its media information, while
        // Android records below are made from the destination path alone.
        record = songs->addByName(QFileInfo(filePath()).fileName(), 0);
        if (record) {
            TransferFun::loadMediaInfo(*record, filePath());
        }
    } else if (platform() == DevicePlatformAndroid && songs) {
        // Checked again right before the record is made, because the setting belongs to the shared
        // device and may have changed since startWriteFile.
        syncWriteStyle(device);
        record = songs->addByPath(writeDestFilePath());
    }
    IM_Logger::share().logInfo("IAudioItem start doStartItem :%s", qUtf8Printable(filePath()));
    writeRecord(device, record);
}

void TransferFileItem::writeVideo(const std::shared_ptr<IMobileDevice>& device)
{
    setItemStatus(TransferItemWriting);
    const auto videos = device->videoManager();
    const auto folders = videos ? videos->folders() : nullptr;
    std::shared_ptr<IMedia> record;
    if (platform() == DevicePlatformIOS && folders) {
        std::shared_ptr<IMediaFolder> target;
        // Takes the first folder of category 1 and stops there. Without one the record stays null
        // and the write fails in writeRecord.
        for (int64_t i = 0; i < folders->count() && !target; ++i) {
            if (const auto folder = folders->item(i); folder && folder->category() == 1) {
                target = folder;
            }
        }
        record = target && target->items() ? target->items()->addByName(QFileInfo(filePath()).fileName(), 0) : nullptr;
        if (record) {
            TransferFun::loadMediaInfo(*record, filePath());
        }
    } else if (platform() == DevicePlatformAndroid && folders) {
        const QString destination = writeDestFilePath();
        // The folder must be known to the library before a record can go into it: for "/a/b/c.mp4"
        // it looks up "/a/b" and adds it when it is not found.
        const QString folderPath = QFileInfo(destination).path();
        auto folder = folders->findByPath(folderPath);
        if (!folder) {
            folder = folders->addByPath(folderPath, 0);
        }
        syncWriteStyle(device);
        IM_Logger::share().logInfo("dest file Path : %s", qUtf8Printable(destination));
        record = folder && folder->items() ? folder->items()->addByPath(destination) : nullptr;
    }
    IM_Logger::share().logInfo("UpVideoItem source :%s\n%s", qUtf8Printable(filePath()),
                               qUtf8Printable(writeDestFilePath()));
    writeRecord(device, record);
}

void TransferFileItem::writeRecord(const std::shared_ptr<IMobileDevice>& device, const std::shared_ptr<IMedia>& record)
{
    if (!record) {
        removeConvertedCopy();
        fail(TransferItemFailed, platform() == DevicePlatformIOS ? kErrorNoIOSLibrary : kErrorNoRecord);
        return;
    }
    // The item passes itself as a raw pointer for the callbacks, so it must stay alive until the
    // write task has finished.
    const auto task = record->write(filePath(), this, {});
    {
        QMutexLocker lock(&m_mutex);
        m_record = record;
        m_writeTask = task;
    }
    if (!task) {
        removeConvertedCopy();
        fail(TransferItemFailed, kErrorNoWriteTask);
        return;
    }
    const uint64_t kind = device->OSPlatform();
    // Here the wait makes it certain that the file has been read before the copy is deleted. For
    // iOS the method returns at once, and the copy stays until sendItemFinished.
    if (kind == DevicePlatformAndroid || kind == DevicePlatformAnyFormat) {
        task->waitDone();
        removeConvertedCopy();
    }
}

void TransferFileItem::stopTransfer()
{
    // The flag is set before the cancel, so the waiting loop in convert ends even if no task is
    // stored yet. A write that has already begun is not touched here.
    m_isStop = true;
    if (const auto task = convertTask(); task && int32_t(task->state()) < ConvertTaskStatePaused) {
        task->syncCancel();
    }
}

void TransferFileItem::waitForWrite() const
{
    std::shared_ptr<IAsyncTask> task;
    {
        // The task is copied under the lock but waited for outside it: its callbacks take the same
        // mutex to reach the listeners, and holding it here would block them and the wait for
        // good.
        QMutexLocker lock(&m_mutex);
        task = m_writeTask;
    }
    if (task) {
        task->waitDone();
    }
}

void TransferFileItem::sendItemFinished()
{
    // fail and asyncTaskFinished can both arrive here, possibly on different threads; the exchange
    // lets just the first one through.
    if (m_reported.exchange(true)) {
        return;
    }
    for (const auto& listener : liveListeners()) {
        listener->transferItemFinished(*this);
    }
    // The copy was for this write only; an iOS item is reported once its batch was committed.
    removeConvertedCopy();
}

std::vector<std::shared_ptr<TransferFileItemDelegate>> TransferFileItem::liveListeners() const
{
    // Returns strong pointers so that callers can notify without holding the mutex. A listener may
    // then call back into the item, and it cannot be destroyed in the middle of its call.
    std::vector<std::shared_ptr<TransferFileItemDelegate>> listeners;
    QMutexLocker lock(&m_mutex);
    for (const auto& listener : m_listeners) {
        if (auto live = listener.lock()) {
            listeners.push_back(std::move(live));
        }
    }
    return listeners;
}

void TransferFileItem::reportProgress(int32_t progress, bool throttled)
{
    const uint64_t now = nowMs();
    // A throttled value that comes too early is dropped, not kept for later, so values that must
    // arrive are sent with throttled off.
    if (throttled && now - m_lastReportMs.load() < kProgressIntervalMs) {
        return;
    }
    m_lastReportMs = now;
    for (const auto& listener : liveListeners()) {
        listener->transferItemProgress(*this, progress);
    }
}

void TransferFileItem::closeConverteringTask()
{
    // Unlike stopTransfer this leaves the stop flag alone; the loop in convert ends once the
    // task's state has moved past converting.
    if (const auto task = convertTask()) {
        task->syncCancel();
    }
}

void TransferFileItem::removeConvertedCopy()
{
    std::unique_ptr<QTemporaryDir> folder;
    {
        QMutexLocker lock(&m_mutex);
        // Only the pointer is moved under the lock; the files are deleted when the local goes out
        // of scope, after the lock is released. A second call finds null and does nothing, so
        // several paths may call this.
        folder = std::move(m_convertFolder);
    }
    // QTemporaryDir removes the folder and the copy in it.
}

void TransferFileItem::asyncTaskProgressChanged(IAsyncTask* task, int32_t progress)
{
    Q_UNUSED(task);
    // Progress that comes in after success is dropped.
    if (itemStatus() == TransferItemDone) {
        return;
    }
    // With a conversion the write fills the second half of the range: 40 percent written is
    // reported as 40 / 2 + 50 = 70.
    reportProgress(isNeedConverter() ? progress / 2 + 50 : progress, true);
}

void TransferFileItem::asyncTaskFinished(IAsyncTask* task)
{
    const bool iOS = platform() == DevicePlatformIOS;
    // Sent past the throttle so the last value is not lost. iOS stays at 99 because its batch
    // still has to be committed.
    reportProgress(iOS ? 99 : 100, false);
    if (itemStatus() == TransferItemDone) {
        return;
    }
    // A finish without a task counts as success.
    switch (task ? task->result() : AsyncTaskResultSucceeded) {
    case AsyncTaskResultSucceeded:
        setItemStatus(TransferItemDone);
        break;
    case AsyncTaskResultWriteFailed:
        setItemStatus(TransferItemWriteFailed);
        break;
    case AsyncTaskResultCancelled:
        setItemStatus(TransferItemCancelled);
        break;
    default:
        // Nothing, failed, pending and unknown results alike: the file is not known to be there.
        setItemStatus(TransferItemFailed);
        break;
    }
    // The status is set by now, so listeners see the final one. An iOS item keeps its status but
    // waits for its batch before it is reported.
    if (!iOS) {
        sendItemFinished();
    }
}

void TransferFileItem::mediaConvertStartTask(IM_ConvertTask& task)
{
    Q_UNUSED(task);
    IM_Logger::share().logInfo("mediaConvertStartTask");
}

void TransferFileItem::mediaConvertProgressTask(IM_ConvertTask& task)
{
    // The conversion fills the first half of the range: 80 percent converted is reported as 40.
    reportProgress(task.progressPercent() / 2, true);
}

void TransferFileItem::mediaConvertFinishOneFile(IM_ConvertTask& task)
{
    Q_UNUSED(task);
    IM_Logger::share().logInfo("mediaConvertFinishOneFile");
}

void TransferFileItem::mediaConvertEndTask(IM_ConvertTask& task)
{
    Q_UNUSED(task);
    // Closes the first half at 50 whatever the outcome, since the task is not looked at;
    // startWriteFile judges the result.
    reportProgress(50, false);
}
