/*
 * Keeps the last known device facts and storages under a mutex and refreshes them through a loader
 * on the task pool. The loader fills a local copy without the lock held, so getters go on
 * answering old values during a slow read, and the copy replaces them only on success.
 */
#include "Devorin/DeviceRecords.h"

DeviceInfoRecord::DeviceInfoRecord(const Fields& fields, Loader loader) : m_fields(fields), m_loader(std::move(loader))
{
}

DeviceInfoRecord::Fields DeviceInfoRecord::fields() const
{
    std::lock_guard lock(m_mutex);
    return m_fields;
}

void DeviceInfoRecord::setFields(const Fields& fields)
{
    std::lock_guard lock(m_mutex);
    m_fields = fields;
}

std::shared_ptr<IAsyncTask> DeviceInfoRecord::load(const std::any& callback, const std::any& userState)
{
    (void)callback, (void)userState;
    // A record without a loader has nothing to read: what it holds counts as current.
    if (!m_loader) {
        m_syncState.store(kSyncStateSynchronised);
        return AsyncTask::finished(AsyncTaskResultSucceeded);
    }
    // `self` keeps the record alive during the read, so a record with a loader must be owned by a
    // `shared_ptr`. Two loads may overlap, and the loader then runs on two threads at once.
    return AsyncTask::start([self = shared_from_this()](AsyncTask&) {
        // Starts from the current fields, so the loader may change just some of them.
        Fields fresh = self->fields();
        if (!self->m_loader(fresh)) {
            return int64_t(AsyncTaskResultFailed);
        }
        self->setFields(fresh);
        // Set after the fields, so whoever sees the synchronised state finds the new values. A
        // failed load leaves the state alone.
        self->m_syncState.store(kSyncStateSynchronised);
        return int64_t(AsyncTaskResultSucceeded);
    });
}

StorageInfosRecord::StorageInfosRecord(Loader loader) : m_loader(std::move(loader)) {}

std::shared_ptr<IAsyncTask> StorageInfosRecord::load(const std::any& callback, const std::any& userState)
{
    (void)callback, (void)userState;
    if (!m_loader) {
        m_syncState.store(kSyncStateSynchronised);
        return AsyncTask::finished(AsyncTaskResultSucceeded);
    }
    return AsyncTask::start([self = shared_from_this()](AsyncTask&) {
        // Starts empty, unlike the device fields: a storage the loader does not set becomes null.
        Storages fresh;
        if (!self->m_loader(fresh)) {
            return int64_t(AsyncTaskResultFailed);
        }
        self->setStorages(fresh);
        self->m_syncState.store(kSyncStateSynchronised);
        return int64_t(AsyncTaskResultSucceeded);
    });
}

std::shared_ptr<IStorageInfo> StorageInfosRecord::card() const
{
    std::lock_guard lock(m_mutex);
    return m_storages.card;
}

std::shared_ptr<IStorageInfo> StorageInfosRecord::externalCard() const
{
    std::lock_guard lock(m_mutex);
    return m_storages.externalCard;
}

std::shared_ptr<IStorageInfo> StorageInfosRecord::memory() const
{
    std::lock_guard lock(m_mutex);
    return m_storages.memory;
}

void StorageInfosRecord::setStorages(const Storages& storages)
{
    std::lock_guard lock(m_mutex);
    m_storages = storages;
}
