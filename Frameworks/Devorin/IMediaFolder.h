#pragma once

#include "Devorin/IMediaCollection.h"

#include <QString>

#include <cstdint>
#include <memory>

// One folder (album) of a device library. Any thread.
class IMediaFolder {
public:
    virtual ~IMediaFolder() = default;

    virtual QString path() const = 0;
    // 1 for the folder new videos go to on iOS.
    virtual uint64_t category() const = 0;
    virtual std::shared_ptr<IMediaCollection> items() const = 0;
};

// The folders of a library. Any thread.
class IFolderCollection {
public:
    virtual ~IFolderCollection() = default;

    virtual int64_t count() const = 0;
    virtual std::shared_ptr<IMediaFolder> item(int64_t index) const = 0;
    virtual std::shared_ptr<IMediaFolder> findByPath(const QString& path) const = 0;
    // A new folder; null when the device cannot make it.
    virtual std::shared_ptr<IMediaFolder> addByPath(const QString& path, uint64_t category) = 0;
};
