#pragma once

#include "Devorin/DeviceRecords.h"
#include "Devorin/MediaLibrary.h"
#include "Devorin/MediaRecord.h"
#include "Devorin/MobileDeviceBase.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// A phone behind the device interfaces whose storage is a folder tree: "/" of the phone is
// `root`. Its libraries are read from the files (videos in every folder; on iOS the photo library
// holds the DCIM folders), copies and writes act on the tree, and transactions are recorded.
// Platform, version and storage figures are set per test. Made with std::make_shared.
class FolderDevice : public MobileDeviceBase {
public:
    FolderDevice(const QString& root, uint64_t platform, const QString& serial = QStringLiteral("FOLDER1"),
                 const QString& version = QStringLiteral("10"));

    QString root() const { return m_root; }
    // The local path of a device path.
    QString localPathOf(const QString& devicePath) const;

    // The status the next `connect` gives (4 by default).
    void setConnectResult(uint64_t status) { m_connectResult = status; }
    // The status the device reports now, as if an attempt had left it there.
    void setStatus(uint64_t status) { setConnectionStatus(status); }
    // What `connectPrepareCheck` answers (15, every check passed, by default).
    void setPrepareCheck(uint64_t check) { m_prepareCheck = check; }
    // How many connection attempts were made.
    int attempts() const { return m_attempts.load(); }
    // The name the device gives (a null text for none).
    void setDisplayName(const QString& name);
    // Storage figures; a negative total leaves that storage out.
    void setStorage(int64_t cardTotal, int64_t cardUsed, int64_t externalTotal = -1, int64_t externalUsed = 0,
                    int64_t memoryTotal = -1, int64_t memoryUsed = 0);
    // Adjusts each record as the libraries are read (attributes, categories, sizes).
    void setRecordAdjuster(std::function<void(MediaRecord&)> adjuster);
    // Runs (on the loading thread) before a library's records are read: a test may remove the
    // device here.
    void setBeforeLoad(std::function<void(const QString& library)> hook);
    // Runs (on the caller's thread) whenever a library makes a new record for `devicePath`.
    void setOnAdd(std::function<void(const QString& devicePath)> hook);
    // The result every write answers with (1 by default), and the transactions support bit.
    void setWriteResult(int64_t result) { m_writeResult = result; }
    void setSupportsTransactions(bool supports);
    // "begin" and "commit:<n written since the last commit>" in order.
    QStringList transactions() const;
    // How many times each library was read.
    int loads(const QString& library) const;
    // Device paths written, in order.
    QStringList writtenPaths() const;
    // Runs on the copying thread before each file copy to the computer (iOS reads); a test may
    // hold a copy there.
    class ReadHook {
    public:
        std::function<void(const QString& devicePath)> get() const
        {
            std::lock_guard lock(m_mutex);
            return m_hook;
        }
        void set(std::function<void(const QString& devicePath)> hook)
        {
            std::lock_guard lock(m_mutex);
            m_hook = std::move(hook);
        }
        explicit operator bool() const { return bool(get()); }

    private:
        mutable std::mutex m_mutex;
        std::function<void(const QString& devicePath)> m_hook;
    };
    void setBeforeRead(std::function<void(const QString& devicePath)> hook) { m_beforeRead->set(std::move(hook)); }
    // Takes the device away (the delegate hears it).
    void remove() { markRemoved(); }

    uint64_t connectPrepareCheck() const override { return m_prepareCheck.load(); }
    uint64_t OSPlatform() const override { return m_info->OSPlatform(); }
    std::shared_ptr<IDeviceInfo> deviceInfo() const override { return m_info; }
    std::shared_ptr<ILoadable> deviceStatistics() const override { return m_info; }
    std::shared_ptr<IMediaManager> musicManager() const override { return m_music; }
    std::shared_ptr<IMediaManager> videoManager() const override { return m_video; }
    std::shared_ptr<IMediaManager> photoManager() const override { return m_photo; }
    std::shared_ptr<IFileManager> fileManager() const override { return m_files; }
    std::shared_ptr<IDeviceStorageInfos> deviceStorageInfos() const override { return m_storage; }

protected:
    uint64_t attemptConnection(QString& error) override;

private:
    bool readLibrary(MediaLibrary& library, const QString& name);
    std::shared_ptr<IMedia> writableRecord(const QString& devicePath, uint64_t mediaType);

    const QString m_root;
    std::shared_ptr<DeviceInfoRecord> m_info;
    std::shared_ptr<MediaLibrary> m_music;
    std::shared_ptr<MediaLibrary> m_video;
    std::shared_ptr<MediaLibrary> m_photo;
    std::shared_ptr<ReadHook> m_beforeRead = std::make_shared<ReadHook>();
    std::shared_ptr<IFileManager> m_files;
    std::shared_ptr<StorageInfosRecord> m_storage;
    std::atomic<uint64_t> m_connectResult{DeviceConnectionConnected};
    std::atomic<uint64_t> m_prepareCheck{kAllPrepareChecksPassed};
    std::atomic<int> m_attempts{0};
    std::atomic<int64_t> m_writeResult{AsyncTaskResultSucceeded};
    std::atomic<int64_t> m_nextId{1};
    mutable std::mutex m_mutex;
    std::function<void(MediaRecord&)> m_adjuster;
    std::function<void(const QString&)> m_beforeLoad;
    std::function<void(const QString&)> m_onAdd;
    // Records made and not yet written: a commit waits for them, as a library's commit does.
    int m_pendingWrites = 0;
    std::condition_variable m_written_cv;
    QStringList m_transactions;
    QStringList m_written;
    int m_writtenSinceCommit = 0;
    QHash<QString, int> m_loads;
};
