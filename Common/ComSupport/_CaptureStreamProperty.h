#pragma once

// A stream property (4096 bytes): a 32-bit value first, the rest reserved.

#include <cstddef>
#include <cstdint>

struct _CaptureStreamProperty {
    int32_t value; // 0
    uint8_t reserved4[4096 - 4];
};

static_assert(sizeof(_CaptureStreamProperty) == 4096);
static_assert(offsetof(_CaptureStreamProperty, value) == 0);
