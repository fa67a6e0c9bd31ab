#pragma once

#include "Devorin/IMedia.h"

#include <QString>

#include <cstdint>
#include <memory>

// An ordered collection of library records (a folder's items, the music list). Any thread.
class IMediaCollection {
public:
    virtual ~IMediaCollection() = default;

    virtual int64_t count() const = 0;
    // Null outside 0..count-1.
    virtual std::shared_ptr<IMedia> item(int64_t index) const = 0;
    // A new record for a file called `name` (the device picks its place); null when the device's
    // library cannot take one.
    virtual std::shared_ptr<IMedia> addByName(const QString& name, uint64_t category)
    {
        (void)name, (void)category;
        return nullptr;
    }
    // A new record for the file at `devicePath`; null when the device cannot take one there.
    virtual std::shared_ptr<IMedia> addByPath(const QString& devicePath)
    {
        (void)devicePath;
        return nullptr;
    }
};
