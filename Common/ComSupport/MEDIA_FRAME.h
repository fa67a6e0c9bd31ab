#pragma once

// One frame or packet passed between capture stages (136 bytes, little-endian, 64-bit pointers).
// The bytes from 16 to 112 hold different fields by kind and form, modelled as a union of one
// record per form. Time stamps are in 100-nanosecond units counted from the owning stage's start.
//
// Ownership: a frame belongs to the stage that made it; one handed out by LockFrame stays the
// source's until UnlockFrame; one passed to PushFrame or WriteFrame is borrowed for the call.

#include <cstddef>
#include <cstdint>

// The bitmap header of an RGB frame, inline at byte 16 (40 bytes).
struct MEDIA_BITMAP_HEADER {
    uint32_t biSize; // 40
    int32_t biWidth;
    int32_t biHeight;       // negative for top-down rows
    uint16_t biPlanes;      // 1
    uint16_t biBitCount;    // 24 or 32
    uint32_t biCompression; // 0
    uint32_t biSizeImage;   // image size in bytes
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(MEDIA_BITMAP_HEADER) == 40);

// Form 1 (planar or packed YUV), from byte 16.
struct MEDIA_FRAME_YUV {
    uint32_t layout; // 16: 2 YV12, 3 NV12; camera layouts as their sources say
    uint32_t reserved20;
    uint8_t* plane[4]; // 24, 32, 40, 48: Y; U (or interleaved UV); V; alpha (optional)
    int32_t width;     // 56
    int32_t height;    // 60
    int32_t stride[4]; // 64 to 76, bytes
};

// Form 0 (RGB), from byte 16.
struct MEDIA_FRAME_RGB {
    MEDIA_BITMAP_HEADER header; // 16
    uint8_t* pixels;            // 56
};

// Encoded data (form 2, also forms 3 and 4 from cameras) and event records, from byte 16.
struct MEDIA_FRAME_DATA {
    uint8_t* data;      // 16
    int32_t size;       // 24
    int32_t bufferSize; // 28: equal to size where the producer has no other value; an event record's capacity
    uint8_t reserved32[48];
    int32_t keyFrame; // 80: encoded video
};

// Audio, from byte 16.
struct MEDIA_FRAME_AUDIO {
    uint32_t bitsPerSample; // 16
    uint32_t reserved20;
    uint8_t* data;    // 24
    int32_t size;     // 32: bytes
    int32_t capacity; // 36: frames of the audio mixer
    uint8_t reserved40[40];
    int32_t keyFrame; // 80: encoded audio
};

struct MEDIA_FRAME {
    uint32_t mediaType; // 0: 0 event record, 2 video, 3 audio
    uint32_t converted; // 4: 1 on frames the colour converter makes
    union {
        uint32_t frameForm;  // 8: video: 0 RGB, 1 YUV, 2 encoded, 3 pixel buffer / camera H.264, 4 MJPEG
        uint32_t sampleRate; // 8: audio
    };
    int32_t channels; // 12: audio
    union {
        MEDIA_FRAME_YUV yuv;
        MEDIA_FRAME_RGB rgb;
        MEDIA_FRAME_DATA encoded;
        MEDIA_FRAME_AUDIO audio;
        uint8_t reserved16[96];
    };
    int64_t pts;      // 112
    int64_t dts;      // 120
    int32_t duration; // 128: also the flush marker (-101) on input to an encoder
    int32_t reserved132;
};

static_assert(sizeof(MEDIA_FRAME) == 136);
static_assert(offsetof(MEDIA_FRAME, mediaType) == 0);
static_assert(offsetof(MEDIA_FRAME, converted) == 4);
static_assert(offsetof(MEDIA_FRAME, frameForm) == 8);
static_assert(offsetof(MEDIA_FRAME, sampleRate) == 8);
static_assert(offsetof(MEDIA_FRAME, channels) == 12);
static_assert(offsetof(MEDIA_FRAME, yuv.layout) == 16);
static_assert(offsetof(MEDIA_FRAME, yuv.plane[0]) == 24);
static_assert(offsetof(MEDIA_FRAME, yuv.plane[1]) == 32);
static_assert(offsetof(MEDIA_FRAME, yuv.plane[2]) == 40);
static_assert(offsetof(MEDIA_FRAME, yuv.plane[3]) == 48);
static_assert(offsetof(MEDIA_FRAME, yuv.width) == 56);
static_assert(offsetof(MEDIA_FRAME, yuv.height) == 60);
static_assert(offsetof(MEDIA_FRAME, yuv.stride[0]) == 64);
static_assert(offsetof(MEDIA_FRAME, yuv.stride[1]) == 68);
static_assert(offsetof(MEDIA_FRAME, yuv.stride[2]) == 72);
static_assert(offsetof(MEDIA_FRAME, yuv.stride[3]) == 76);
static_assert(offsetof(MEDIA_FRAME, rgb.header) == 16);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biSize) == 16);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biWidth) == 20);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biHeight) == 24);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biPlanes) == 28);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biBitCount) == 30);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biCompression) == 32);
static_assert(offsetof(MEDIA_FRAME, rgb.header.biSizeImage) == 36);
static_assert(offsetof(MEDIA_FRAME, rgb.pixels) == 56);
static_assert(offsetof(MEDIA_FRAME, encoded.data) == 16);
static_assert(offsetof(MEDIA_FRAME, encoded.size) == 24);
static_assert(offsetof(MEDIA_FRAME, encoded.bufferSize) == 28);
static_assert(offsetof(MEDIA_FRAME, encoded.keyFrame) == 80);
static_assert(offsetof(MEDIA_FRAME, audio.bitsPerSample) == 16);
static_assert(offsetof(MEDIA_FRAME, audio.data) == 24);
static_assert(offsetof(MEDIA_FRAME, audio.size) == 32);
static_assert(offsetof(MEDIA_FRAME, audio.capacity) == 36);
static_assert(offsetof(MEDIA_FRAME, audio.keyFrame) == 80);
static_assert(offsetof(MEDIA_FRAME, pts) == 112);
static_assert(offsetof(MEDIA_FRAME, dts) == 120);
static_assert(offsetof(MEDIA_FRAME, duration) == 128);
