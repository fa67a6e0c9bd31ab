#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// One media object on a connected phone or tablet, as the device layer hands it out. The other
// facets an object may have (IVideo, IPhoto, IIOSPhoto) are separate interfaces that the same
// object also implements; test for them with dynamic_cast. Implementations answer from any thread.
class IMedia {
public:
    virtual ~IMedia() = default;

    virtual int64_t Id() const = 0;
    // The title the device gives; outside input, it may hold any character.
    virtual QString title() const = 0;
    // The file's path on the device.
    virtual QString path() const = 0;
    virtual int64_t filesize() const = 0;
    virtual QDateTime modifiedTime() const = 0;
};
