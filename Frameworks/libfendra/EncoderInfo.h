#pragma once

// The encoder table of the capture libraries: FindEncoderInfo gives the descriptor of the encoder
// for a codec FourCC, whose operations sit at fixed byte positions, and the encoders read the
// parameter block the encode filters fill.
//
// Encoders: "C264" (software H.264, Annex B), "AAC " and "MP3 " (audio), "PCM " (no encode
// operation: frames are written as they are). The hardware H.264 FourCCs have descriptors whose
// create answers null: no hardware encoder exists here, so the filters fall back to "C264".
//
// A handle is used by one thread at a time; different handles are independent.

#include "ComSupport/MEDIA_FRAME.h"
#include "ComSupport/_StreamEncodeSetting.h"

#include <cstddef>
#include <cstdint>

// The encode setting from its codec FourCC on, as copied into the parameter block (6248 bytes).
struct EncodeSettingCopy {
    uint32_t codec; // 0
    union {
        int32_t width;      // 4: video
        int32_t sampleRate; // 4: audio
    };
    union {
        int32_t height;   // 8: video
        int32_t channels; // 8: audio
    };
    int32_t audioBitRate; // 12
    double frameRate;     // 16
    // 24: video bit rate; for "C264" the CaptureQuality instead (1 lower, 2 higher, else normal).
    int32_t videoBitRate;
    uint8_t reserved28[6248 - 28];
};
static_assert(sizeof(EncodeSettingCopy) == kStreamEncodeSettingCopySize);
static_assert(offsetof(EncodeSettingCopy, codec) ==
              offsetof(_StreamEncodeSetting, codec) - kStreamEncodeSettingCopyOffset);
static_assert(offsetof(EncodeSettingCopy, width) ==
              offsetof(_StreamEncodeSetting, width) - kStreamEncodeSettingCopyOffset);
static_assert(offsetof(EncodeSettingCopy, height) ==
              offsetof(_StreamEncodeSetting, height) - kStreamEncodeSettingCopyOffset);
static_assert(offsetof(EncodeSettingCopy, audioBitRate) ==
              offsetof(_StreamEncodeSetting, audioBitRate) - kStreamEncodeSettingCopyOffset);
static_assert(offsetof(EncodeSettingCopy, frameRate) ==
              offsetof(_StreamEncodeSetting, frameRate) - kStreamEncodeSettingCopyOffset);
static_assert(offsetof(EncodeSettingCopy, videoBitRate) ==
              offsetof(_StreamEncodeSetting, videoBitRate) - kStreamEncodeSettingCopyOffset);

// The encoder parameter block (72656 bytes) handed to create: the video copy at byte 0, the audio
// copy at byte 6248, the output file format at byte 14612. Everything else is reserved and zero.
struct EncodeParamBlock {
    EncodeSettingCopy video; // 0
    EncodeSettingCopy audio; // 6248
    uint8_t reserved12496[14612 - 12496];
    uint32_t fileFormat; // 14612
    uint8_t reserved14616[72656 - 14616];
};
static_assert(sizeof(EncodeParamBlock) == 72656);
static_assert(offsetof(EncodeParamBlock, video) == 0);
static_assert(offsetof(EncodeParamBlock, audio) == 6248);
static_assert(offsetof(EncodeParamBlock, fileFormat) == 14612);

// An encoder descriptor. The capture libraries use only the operations, by byte position.
struct EncoderInfo {
    uint32_t codec;     // 0: FourCC
    uint32_t mediaType; // 4: 2 video, 3 audio
    char name[64];      // 8
    uint8_t reserved72[776 - 72];

    // 776: a handle, or null when the encoder cannot be opened for these parameters.
    void* (*create)(uint32_t codec, EncodeParamBlock* param);
    // 784: encodes `in` (null, or a frame whose duration is -101, flushes). `*out` is set to a
    // packet frame owned by the encoder, valid until the next call on the handle, or left null.
    // Video packets: form 2, data at 16, size at 24, key-frame flag at 80, one packet per call;
    // packets come out in input order. Audio packets: kind 3, data at 24, size at 32, duration
    // the packets' length in 100 ns; `*sizes` (when `sizes` is given) is set to a list whose first
    // entry counts the packets held back to back in the data and whose following entries give
    // their sizes (null when no packet came out). 0, or a negative result for a frame it cannot take.
    int (*encode)(void* handle, MEDIA_FRAME* in, MEDIA_FRAME** out, int** sizes);
    void* reserved792;
    // 800: releases the handle.
    void (*destroy)(void* handle);
    // 808 (optional): the codec configuration (AudioSpecificConfig for "AAC "); data null when none.
    int (*getExtradata)(void* handle, uint8_t** data, int32_t* length);
    // 816 (optional): the H.264 SPS and PPS, without start codes; both null until known.
    int (*getSpsPps)(void* handle, uint8_t** sps, int32_t* spsLength, uint8_t** pps, int32_t* ppsLength);
};
static_assert(offsetof(EncoderInfo, create) == 776);
static_assert(offsetof(EncoderInfo, encode) == 784);
static_assert(offsetof(EncoderInfo, destroy) == 800);
static_assert(offsetof(EncoderInfo, getExtradata) == 808);
static_assert(offsetof(EncoderInfo, getSpsPps) == 816);

// The descriptor for `codec`, or null when there is no encoder for it. Descriptors live for the
// process.
const EncoderInfo* FindEncoderInfo(unsigned int codec);
