#pragma once

// The encoding of one stream (6256 bytes). The 6248 bytes from the codec FourCC on are what the
// encode filters copy into the outside encoders' parameter block. Bytes not named are reserved.

#include <cstddef>
#include <cstdint>

struct _StreamEncodeSetting {
    int32_t encodeType; // 0: 0 event stream, 2 video, 3 audio
    int32_t reserved4;
    uint32_t codec; // 8: FourCC
    union {
        int32_t width;      // 12: video
        int32_t sampleRate; // 12: audio
    };
    union {
        int32_t height;   // 16: video
        int32_t channels; // 16: audio
    };
    int32_t audioBitRate; // 20
    double frameRate;     // 24: video
    int32_t videoBitRate; // 32
    uint8_t reserved36[6256 - 36];
};

static_assert(sizeof(_StreamEncodeSetting) == 6256);
static_assert(offsetof(_StreamEncodeSetting, encodeType) == 0);
static_assert(offsetof(_StreamEncodeSetting, codec) == 8);
static_assert(offsetof(_StreamEncodeSetting, width) == 12);
static_assert(offsetof(_StreamEncodeSetting, sampleRate) == 12);
static_assert(offsetof(_StreamEncodeSetting, height) == 16);
static_assert(offsetof(_StreamEncodeSetting, channels) == 16);
static_assert(offsetof(_StreamEncodeSetting, audioBitRate) == 20);
static_assert(offsetof(_StreamEncodeSetting, frameRate) == 24);
static_assert(offsetof(_StreamEncodeSetting, videoBitRate) == 32);

// The part copied into the encoder parameter block: from the codec on, 6248 bytes.
inline constexpr std::size_t kStreamEncodeSettingCopyOffset = offsetof(_StreamEncodeSetting, codec);
inline constexpr std::size_t kStreamEncodeSettingCopySize =
    sizeof(_StreamEncodeSetting) - kStreamEncodeSettingCopyOffset;
static_assert(kStreamEncodeSettingCopySize == 6248);
