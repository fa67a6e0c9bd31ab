#pragma once

#include "Devorin/IMediaManager.h"

#include <QString>

#include <cstdint>
#include <memory>

// One storage of a device.
class IStorageInfo {
public:
    virtual ~IStorageInfo() = default;

    // Bytes.
    virtual int64_t total() const = 0;
    virtual int64_t used() const = 0;
    // Where files of this storage go ("/storage/emulated/0"); empty when unknown.
    virtual QString StoreMediumrootPath() const = 0;
    virtual bool canWrite() const = 0;
};

// The storages of a device as last read (`load` reads them again). Any thread.
class IDeviceStorageInfos : public ILoadable {
public:
    // Each null when the device has none.
    virtual std::shared_ptr<IStorageInfo> card() const = 0;
    virtual std::shared_ptr<IStorageInfo> externalCard() const = 0;
    virtual std::shared_ptr<IStorageInfo> memory() const = 0;
};
