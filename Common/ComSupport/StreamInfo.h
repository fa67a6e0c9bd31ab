#pragma once

// What a source produces (1352 bytes). Bytes not named are reserved and zero.

#include <cstddef>
#include <cstdint>

struct StreamInfo {
    int32_t mediaType; // 0: 0 event stream, 2 video, 3 audio
    int32_t preset4;   // 4: -1 as prepared by a caller
    int32_t reserved8;
    uint32_t fourcc;        // 12: pixel format, event kind or audio format
    int32_t preset16;       // 16: -1 as prepared
    wchar_t name[64];       // 20: the screen source writes its FourCC reversed as text
    wchar_t secondName[64]; // 276
    uint8_t reserved532[1064 - 532];
    int32_t width;  // 1064
    int32_t height; // 1068
    uint8_t reserved1072[1120 - 1072];
    int32_t sourceWidth;  // 1120: before scaling
    int32_t sourceHeight; // 1124
    uint8_t reserved1128[1176 - 1128];
    int32_t sampleRate;    // 1176
    int32_t channels;      // 1180
    int32_t bitsPerSample; // 1184
    uint8_t reserved1188[1224 - 1188];
    int32_t preset1224; // 2 as prepared
    int32_t preset1228; // 2 as prepared
    uint8_t reserved1232[1268 - 1232];
    int32_t preset1268; // -1 as prepared
    uint8_t reserved1272[1352 - 1272];
};

static_assert(sizeof(StreamInfo) == 1352);
static_assert(offsetof(StreamInfo, mediaType) == 0);
static_assert(offsetof(StreamInfo, preset4) == 4);
static_assert(offsetof(StreamInfo, fourcc) == 12);
static_assert(offsetof(StreamInfo, preset16) == 16);
static_assert(offsetof(StreamInfo, name) == 20);
static_assert(offsetof(StreamInfo, secondName) == 276);
static_assert(offsetof(StreamInfo, width) == 1064);
static_assert(offsetof(StreamInfo, height) == 1068);
static_assert(offsetof(StreamInfo, sourceWidth) == 1120);
static_assert(offsetof(StreamInfo, sourceHeight) == 1124);
static_assert(offsetof(StreamInfo, sampleRate) == 1176);
static_assert(offsetof(StreamInfo, channels) == 1180);
static_assert(offsetof(StreamInfo, bitsPerSample) == 1184);
static_assert(offsetof(StreamInfo, preset1224) == 1224);
static_assert(offsetof(StreamInfo, preset1228) == 1228);
static_assert(offsetof(StreamInfo, preset1268) == 1268);

// A StreamInfo as a caller prepares it before asking a source for one: all zero but -1 at 4 and
// 16, 2 at 1224 and 1228, -1 at 1268.
inline StreamInfo PreparedStreamInfo()
{
    StreamInfo info{};
    info.preset4 = -1;
    info.preset16 = -1;
    info.preset1224 = 2;
    info.preset1228 = 2;
    info.preset1268 = -1;
    return info;
}
