#pragma once

#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItemDelegate.h"

#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class IFileInfo;
class IMediaManager;
class IMobileDevice;
class TransferFileItem;
class TransferItemSource;

enum TransferTaskState : uint64_t {
    TransferTaskWaiting = 0,
    TransferTaskReady = 1,
    TransferTaskRunning = 3,
    TransferTaskFinished = 4,
};

// One run of files to one device: where each goes (internal storage or SD card, "/Video" or
// "/Music"), under which name, whether it is converted first; then the items one after the other
// on a worker thread, on iOS in media-library transactions of six.
//
// Threads: built and started on the GUI thread; the worker runs on Qt's global pool and calls
// the completion callback there. `stop` may come from the GUI thread while the worker runs.
// Shared through std::shared_ptr (the worker keeps the task alive).
class TransferMediaTask : public TransferFileItemDelegate, public std::enable_shared_from_this<TransferMediaTask> {
public:
    // Bytes kept free beside each file placed.
    static constexpr int64_t kReserveBytes = 10240;
    // Items per media-library transaction.
    static constexpr int kBatchSize = 6;
    static inline const QString kDefaultStorageRoot = QStringLiteral("/storage/emulated/0");

    TransferMediaTask() = default;

    std::shared_ptr<IMobileDevice> destDevice() const;
    void setDestDevice(const std::shared_ptr<IMobileDevice>& device);

    // Refreshes the storage figures (unless the device is an iTunes library), adds each source,
    // and makes the task ready.
    void addWithTransferItemArray(const QList<std::shared_ptr<TransferItemSource>>& sources);
    std::shared_ptr<TransferFileItem> addTransferItem(const std::shared_ptr<TransferItemSource>& source);
    std::shared_ptr<TransferFileItem> addTransferItem(const QString& path);
    // 0 none, 1 video, 2 audio, 3 image, by whole entries of the import extension lists.
    static int filePathMediaType(const QString& path);

    void setConverterCompleted(std::function<void(TransferMediaTask&)> completed);
    void start();
    void stop();
    bool isStopped() const { return m_stopTransfer.load(); }

    uint64_t state() const { return m_state.load(); }
    void setState(uint64_t state) { m_state.store(state); }
    int64_t totalFileSize() const { return m_totalFileSize.load(); }
    void setTotalFileSize(int64_t size) { m_totalFileSize.store(size); }
    QList<std::shared_ptr<TransferFileItem>> items() const;

    // Storage (the "Load" helpers).
    void reGetAllSdcardPathAndFreeSize();
    int64_t freeSizeInCard() const;
    int64_t freeSizeInExternalCard() const;
    int64_t systemFreeSize() const { return m_systemFreeSize.load(); }
    int64_t sdCardFreeSize() const { return m_sdCardFreeSize.load(); }
    bool isSystemLargeThanKitKat() const { return m_isSystemLargeThanKitKat.load(); }
    QString sdCardUpdatePath(const QString& subFolder, bool extSdcard) const;
    static QString userSelectedPath(bool isAudio);
    std::shared_ptr<IFileInfo> fileInfoForfileManager(const QString& devicePath) const;
    bool existsPhoneFileName(const QString& name, const QString& folder, int64_t* fileLength) const;
    // A free "<base>(n).<ext>" beside `devicePath` (a base already ending in "(digits)" loses it);
    // with `isExist`, a candidate of exactly `fileSize` bytes is taken and the flag set.
    QString getUnUsedFileName(const QString& devicePath, int64_t fileSize, bool* isExist) const;

    void taskBeginTransaction();
    void taskCommitTransaction();

    // The process-wide lock around device file queries ("SyncItemFileInfo").
    static QRecursiveMutex& syncItemFileInfo();

private:
    std::shared_ptr<TransferFileItem>
    addLocalToDevicesFile(const QString& path, const std::shared_ptr<TransferItemSource>& media, uint64_t fileType);
    std::shared_ptr<IMediaManager> transactionManager() const;
    void run();
    // Commits (when asked) and reports each item of the batch, done, or cancelled after a stop.
    void commitBatch(QList<std::shared_ptr<TransferFileItem>>& batch, bool commit);

    mutable QMutex m_mutex;
    std::shared_ptr<IMobileDevice> m_destDevice;
    QList<std::shared_ptr<TransferFileItem>> m_transferItemArray;
    std::function<void(TransferMediaTask&)> m_completed;
    QString m_systemPath;
    QString m_sdCardPath;

    std::atomic<bool> m_supportTransaction{false};
    std::atomic<bool> m_stopTransfer{false};
    std::atomic<int64_t> m_systemFreeSize{0};
    std::atomic<int64_t> m_sdCardFreeSize{0};
    std::atomic<bool> m_isSystemLargeThanKitKat{false};
    std::atomic<int64_t> m_totalFileSize{0};
    std::atomic<uint64_t> m_state{TransferTaskWaiting};
};
