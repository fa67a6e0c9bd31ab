#pragma once

#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItemDelegate.h"

#include "Devorin/IAsyncTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IMedia;
class IMobileDevice;
class IM_ConvertTask;
class QTemporaryDir;

enum TransferItemStatus : uint64_t {
    TransferItemNew = 1,
    TransferItemWriting = 7,
    TransferItemDone = 9,
    TransferItemWriteFailed = 10,
    TransferItemCancelled = 11,
    TransferItemConvertFailed = 12,
    TransferItemEmpty = 14,
    TransferItemFailed = 16,
};

enum TransferFileType : uint64_t {
    TransferFileAudio = 0,
    TransferFileVideo = 1,
    TransferFileOther = 4,
};

// One file on its way to one device: the space check, the conversion to MP4 or MP3 when the
// device does not take its format (into a private temporary folder, removed once written), the
// device record and the write, with progress and exactly one finished report to its listeners.
//
// Threads: `startTransfer` runs on the transfer task's worker and blocks it; `stopTransfer` comes
// from the GUI thread; conversion callbacks arrive on the GUI thread and write callbacks on the
// device layer's threads. Every field may be read from any thread. Shared through std::shared_ptr;
// the device and the listeners are not owned.
class TransferFileItem : public IAsyncTaskDelegate,
                         public IM_ConvertTaskDelegate,
                         public std::enable_shared_from_this<TransferFileItem> {
public:
    static inline const QString kErrorNoSpace = QStringLiteral("device no space");
    static inline const QString kErrorUnsupported = QStringLiteral("unsurport file");
    static inline const QString kErrorRemoved = QStringLiteral("IsDeviceRemoved");
    static inline const QString kErrorOffline = QStringLiteral("IsDeviceOffline");
    static inline const QString kErrorEmpty = QStringLiteral("fileSize<1");
    static inline const QString kErrorConvertFailed = QStringLiteral("convert failed");
    static inline const QString kErrorNoRecord = QStringLiteral("The device's library took no record for the file.");
    static inline const QString kErrorNoIOSLibrary =
        QStringLiteral("Files cannot be added to an iOS device's media library on this system.");
    static inline const QString kErrorNoWriteTask = QStringLiteral("The device did not start the write.");
    // Progress reports closer together than this are dropped.
    static constexpr uint64_t kProgressIntervalMs = 240;

    static std::shared_ptr<TransferFileItem> initWithAudioFilePath(const QString& path);
    static std::shared_ptr<TransferFileItem> initWithVideoFilePath(const QString& path);
    static std::shared_ptr<TransferFileItem> initWithOtherFilePath(const QString& path);

    TransferFileItem(const QString& path, uint64_t fileType);
    ~TransferFileItem() override;

    // Each listener once, in order.
    void addDelegate(const std::weak_ptr<TransferFileItemDelegate>& listener);
    void removeDelegate(const TransferFileItemDelegate* listener);

    QString filePath() const;
    QString sourcePath() const { return m_sourcePath; }
    uint64_t itemStatus() const { return m_status.load(); }
    void setItemStatus(uint64_t status) { m_status.store(status); }
    uint64_t fileType() const { return m_fileType.load(); }
    void setFileType(uint64_t type) { m_fileType.store(type); }
    // The stored size when above 0, else the source's size now (-1 when unreadable), stored.
    int64_t fileSize();
    void setFileSize(int64_t size) { m_fileSize.store(size); }
    QString errorText() const;
    bool isStop() const { return m_isStop.load(); }
    bool isNeedConverter() const { return m_isNeedConverter.load(); }
    void setIsNeedConverter(bool value) { m_isNeedConverter.store(value); }
    QString writeDestFilePath() const;
    void setWriteDestFilePath(const QString& path);
    std::shared_ptr<IMobileDevice> destMobileDevice() const;
    // Also records the device's platform.
    void setDestMobileDevice(const std::shared_ptr<IMobileDevice>& device);
    uint64_t platform() const { return m_platform.load(); }
    uint64_t writeSDCardStyle() const { return m_writeSDCardStyle.load(); }
    void setWriteSDCardStyle(uint64_t style) { m_writeSDCardStyle.store(style); }
    // The free bytes of the storage this item goes to, as the task placed it (-1: not placed).
    int64_t storageFreeSize() const { return m_storageFreeSize.load(); }
    void setStorageFreeSize(int64_t bytes) { m_storageFreeSize.store(bytes); }

    // Runs the item on the calling thread: space, conversion, record, write.
    void startTransfer(int64_t freeBytes);
    void stopTransfer();
    // Blocks until the device write (if one was started) has ended and told this item so.
    void waitForWrite() const;
    // Sends the finished report, once per item.
    void sendItemFinished();
    bool wasReported() const { return m_reported.load(); }
    // Cancels a running conversion (at quit).
    void closeConverteringTask();

    void asyncTaskProgressChanged(IAsyncTask* task, int32_t progress) override;
    void asyncTaskFinished(IAsyncTask* task) override;

    void mediaConvertStartTask(IM_ConvertTask& task) override;
    void mediaConvertProgressTask(IM_ConvertTask& task) override;
    void mediaConvertFinishOneFile(IM_ConvertTask& task) override;
    void mediaConvertEndTask(IM_ConvertTask& task) override;

private:
    void convert();
    void startWriteFile();
    void writeAudio(const std::shared_ptr<IMobileDevice>& device);
    void writeVideo(const std::shared_ptr<IMobileDevice>& device);
    void writeRecord(const std::shared_ptr<IMobileDevice>& device, const std::shared_ptr<IMedia>& record);
    void syncWriteStyle(const std::shared_ptr<IMobileDevice>& device) const;
    void fail(uint64_t status, const QString& error);
    void reportProgress(int32_t progress, bool throttled);
    // The listeners still alive, held for the length of a report made outside the lock.
    std::vector<std::shared_ptr<TransferFileItemDelegate>> liveListeners() const;
    void setErrorText(const QString& text);
    std::shared_ptr<IM_ConvertTask> convertTask() const;
    // Drops the converted copy and its private folder.
    void removeConvertedCopy();

    const QString m_sourcePath;
    std::atomic<uint64_t> m_status{TransferItemNew};
    std::atomic<uint64_t> m_fileType;
    std::atomic<int64_t> m_fileSize{-1};
    std::atomic<bool> m_isStop{false};
    std::atomic<bool> m_isNeedConverter{false};
    std::atomic<bool> m_reported{false};
    std::atomic<uint64_t> m_platform{0};
    std::atomic<uint64_t> m_writeSDCardStyle{1};
    std::atomic<int64_t> m_storageFreeSize{-1};
    std::atomic<uint64_t> m_lastReportMs{0};

    mutable QMutex m_mutex;
    QString m_filePath;
    QString m_errorText;
    QString m_writeDestFilePath;
    std::weak_ptr<IMobileDevice> m_device;
    std::vector<std::weak_ptr<TransferFileItemDelegate>> m_listeners;
    std::shared_ptr<IMedia> m_record;
    std::shared_ptr<IAsyncTask> m_writeTask;
    std::shared_ptr<IM_ConvertTask> m_convertTask;
    std::unique_ptr<QTemporaryDir> m_convertFolder;
};
