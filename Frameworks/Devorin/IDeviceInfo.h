#pragma once

#include "Devorin/IMediaManager.h"

#include <QString>

#include <cstdint>

// Platform codes of `OSPlatform`.
enum DevicePlatform : uint64_t {
    DevicePlatformUnknown = 0,
    DevicePlatformAndroid = 1,
    DevicePlatformIOS = 2,
    DevicePlatformMTK = 32,
    DevicePlatformCar = 48,
    DevicePlatformITunes = 64,
    DevicePlatformAnyFormat = 80,
    DevicePlatformIPod = 128,
};

// What a device says of itself. Texts are outside input. Any thread.
class IDeviceInfo : public ILoadable {
public:
    virtual QString displayName() const = 0;
    virtual QString serialNumber() const = 0;
    virtual uint64_t OSPlatform() const = 0;
    // Dotted text ("13.2").
    virtual QString OSVersion() const = 0;
    virtual QString brand() const = 0;
};
