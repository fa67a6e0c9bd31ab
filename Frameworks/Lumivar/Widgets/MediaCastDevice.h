#pragma once

#include <QString>

#include <cstdint>

// A device the stream player can cast to. Linux has no casting service behind it here: nothing
// provides devices, and a cast play fails at once (see QVUltraPlayer).
class MediaCastDevice {
public:
    virtual ~MediaCastDevice() = default;
    virtual uintptr_t deviceHandle() const = 0;
    virtual QString deviceName() const = 0;
};
