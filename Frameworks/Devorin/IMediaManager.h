#pragma once

#include "Devorin/IAsyncTask.h"
#include "Devorin/IMediaCollection.h"
#include "Devorin/IMediaFolder.h"

#include <any>
#include <cstdint>
#include <memory>

// Something the device reads on request: device information, statistics, a library.
class ILoadable {
public:
    virtual ~ILoadable() = default;

    static constexpr uint64_t kSyncStateNone = 0;
    static constexpr uint64_t kSyncStateSynchronised = 2;

    // 2 once read.
    virtual uint64_t syncState() const = 0;
    // Reads it again; the task ends when done. Never null.
    virtual std::shared_ptr<IAsyncTask> load(const std::any& callback, const std::any& userState) = 0;
};

// One library of a device (music, video or photo). Any thread.
class IMediaManager : public ILoadable {
public:
    // Bit of `supportSyncMethods`: the library takes batched writes in transactions.
    static constexpr uint64_t kSupportsTransactions = 4;

    // The albums of a video or photo library (empty for music).
    virtual std::shared_ptr<IFolderCollection> folders() const = 0;
    // The songs of a music library (empty for the others).
    virtual std::shared_ptr<IMediaCollection> musics() const = 0;
    virtual uint64_t supportSyncMethods() const { return 0; }
    virtual void beginTransaction() {}
    // Writes what the open transaction collected; never null.
    virtual std::shared_ptr<IAsyncTask> commit(const std::any& callback, const std::any& userState) = 0;
};
