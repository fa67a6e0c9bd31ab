/*
 * Thread-safe holders for what is known of a device: its identity and its storages. Both pair a
 * mutex-guarded value with an atomic sync state and an optional loader, and both can also be
 * filled directly by a setter. Readers get copies or shared pointers, so a value already handed
 * out survives a later reload.
 */
#pragma once

#include "Devorin/AsyncTask.h"
#include "Devorin/IDeviceInfo.h"
#include "Devorin/IDeviceStorageInfos.h"

#include <atomic>
#include <functional>
#include <mutex>

// Device information held in memory and read again by a backend function on `load`. Any thread.
class DeviceInfoRecord : public IDeviceInfo, public std::enable_shared_from_this<DeviceInfoRecord> {
public:
    struct Fields {
        QString displayName;
        QString serialNumber;
        uint64_t platform = DevicePlatformUnknown;
        QString OSVersion;
        QString brand;
    };
    // Answers fresh fields; false keeps the old ones.
    using Loader = std::function<bool(Fields& fields)>;

    // Without a loader, `load` succeeds at once and keeps `fields`.
    DeviceInfoRecord(const Fields& fields, Loader loader = {});

    // This getter and those below copy the whole set under the lock. Two calls may fall on either
    // side of a reload; call `fields()` once when values must belong together.
    QString displayName() const override { return fields().displayName; }
    QString serialNumber() const override { return fields().serialNumber; }
    uint64_t OSPlatform() const override { return fields().platform; }
    QString OSVersion() const override { return fields().OSVersion; }
    QString brand() const override { return fields().brand; }
    uint64_t syncState() const override { return m_syncState.load(); }
    std::shared_ptr<IAsyncTask> load(const std::any& callback, const std::any& userState) override;

    Fields fields() const;
    // Replaces all fields and leaves `syncState` as it is.
    void setFields(const Fields& fields);

private:
    mutable std::mutex m_mutex;
    Fields m_fields;
    // Set only in the constructor, so it is called without the lock.
    Loader m_loader;
    std::atomic<uint64_t> m_syncState{kSyncStateNone};
};

// Has no setters, so one object can be read by several threads without a lock; new figures need a
// new record.
class StorageRecord : public IStorageInfo {
public:
    StorageRecord(int64_t total, int64_t used, const QString& rootPath, bool canWrite = true)
        : m_total(total), m_used(used), m_rootPath(rootPath), m_canWrite(canWrite)
    {
    }
    int64_t total() const override { return m_total; }
    int64_t used() const override { return m_used; }
    QString StoreMediumrootPath() const override { return m_rootPath; }
    bool canWrite() const override { return m_canWrite; }

private:
    int64_t m_total;
    int64_t m_used;
    QString m_rootPath;
    bool m_canWrite;
};

// The storages as last read; `load` runs the backend's reader.
class StorageInfosRecord : public IDeviceStorageInfos, public std::enable_shared_from_this<StorageInfosRecord> {
public:
    // Pointers stay null until a loader or `setStorages` fills them, so callers must check them.
    struct Storages {
        std::shared_ptr<IStorageInfo> card;
        std::shared_ptr<IStorageInfo> externalCard;
        std::shared_ptr<IStorageInfo> memory;
    };
    using Loader = std::function<bool(Storages& storages)>;

    explicit StorageInfosRecord(Loader loader = {});

    uint64_t syncState() const override { return m_syncState.load(); }
    std::shared_ptr<IAsyncTask> load(const std::any& callback, const std::any& userState) override;
    std::shared_ptr<IStorageInfo> card() const override;
    std::shared_ptr<IStorageInfo> externalCard() const override;
    std::shared_ptr<IStorageInfo> memory() const override;

    // Swaps all three under one lock; a null pointer here clears that storage.
    void setStorages(const Storages& storages);

private:
    mutable std::mutex m_mutex;
    Storages m_storages;
    Loader m_loader;
    // Atomic, so asking for the state does not take the mutex.
    std::atomic<uint64_t> m_syncState{kSyncStateNone};
};
