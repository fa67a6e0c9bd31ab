#pragma once

// Given with each stream to ICaptureEngineEx::AddCaptureStream (10352 bytes): the stream's encode
// setting, then the capture settings. Bytes not named are reserved.

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/_StreamEncodeSetting.h"
#include "ComSupport/tagRECT.h"

#include <cstddef>
#include <cstdint>

struct _CaptureStreamSetting {
    _StreamEncodeSetting encodeSetting; // 0
    tagRECT cropRect;                   // 6256: right and bottom inclusive; also the record of control 0x1000A
    int32_t displayIndex;               // 6272: screen sources
    float scaleFactor;                  // 6276
    CaptureQuality quality;             // 6280
    int32_t keepOddSize;                // 6284: non-zero: an odd crop width or height is not made even
    uint8_t reserved6288[10352 - 6288];
};

static_assert(sizeof(_CaptureStreamSetting) == 10352);
static_assert(offsetof(_CaptureStreamSetting, encodeSetting) == 0);
static_assert(offsetof(_CaptureStreamSetting, cropRect) == 6256);
static_assert(offsetof(_CaptureStreamSetting, displayIndex) == 6272);
static_assert(offsetof(_CaptureStreamSetting, scaleFactor) == 6276);
static_assert(offsetof(_CaptureStreamSetting, quality) == 6280);
static_assert(offsetof(_CaptureStreamSetting, keepOddSize) == 6284);
