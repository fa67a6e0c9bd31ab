#pragma once

// Codec configuration of one stream (4104 bytes). The filter that makes it owns it and its
// buffers; receivers copy what they keep. Bytes not named are reserved.

#include "ComSupport/CaptureCodes.h"

#include <cstddef>
#include <cstdint>

enum : int32_t {
    EXTRADATA_NONE = 0,
    EXTRADATA_SPS_PPS = 1, // two buffers: H.264 SPS and PPS, without start codes
    EXTRADATA_SINGLE = 2,  // one buffer
};

struct _EncoderExtradata {
    int32_t kind;                            // 0
    VAVScreenRecordingStreamType recordType; // 4: carried into the event side file
    uint8_t* buffer1;                        // 8: SPS, or the single buffer
    int32_t length1;                         // 16
    int32_t reserved20;
    uint8_t* buffer2; // 24: PPS
    int32_t length2;  // 32
    uint8_t reserved36[4104 - 36];
};

static_assert(sizeof(_EncoderExtradata) == 4104);
static_assert(offsetof(_EncoderExtradata, kind) == 0);
static_assert(offsetof(_EncoderExtradata, recordType) == 4);
static_assert(offsetof(_EncoderExtradata, buffer1) == 8);
static_assert(offsetof(_EncoderExtradata, length1) == 16);
static_assert(offsetof(_EncoderExtradata, buffer2) == 24);
static_assert(offsetof(_EncoderExtradata, length2) == 32);
