/*
 * Lookup tables that turn the program's FourCCs into FFmpeg codec ids and output formats, plus the
 * channel masks for MP3. Both searches are linear over constant data, so they need no setup and no
 * locking.
 */
#include "braidel/MuxerTables.h"

#include "ComSupport/CaptureCodes.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/channel_layout.h>
}

extern "C" {

// The zero pair must stay last: it is what stops the search in CodecFourCC_2_CodecID. Several
// FourCCs share H.264, so an id cannot be mapped back to one FourCC.
const CodecFourCCPair CodecArray[14] = {
    {FourCC::C264, AV_CODEC_ID_H264},  {FourCC::AAC, AV_CODEC_ID_AAC},
    {FourCC::VT64, AV_CODEC_ID_H264},  {FourCC::VTHW, AV_CODEC_ID_H264},
    {FourCC::N264, AV_CODEC_ID_H264},  {FourCC::I264, AV_CODEC_ID_H264},
    {FourCC::E264, AV_CODEC_ID_H264},  {FourCC::AAVC, AV_CODEC_ID_H264},
    {FourCC::CAMF, AV_CODEC_ID_H264},  {FourCC::UREG, AV_CODEC_ID_QPEG},
    {FourCC::FJPG, AV_CODEC_ID_MJPEG}, {FourCC::MJPG, AV_CODEC_ID_MJPEG},
    {FourCC::MP3, AV_CODEC_ID_MP3},    {0, 0},
};

const FFFormatEntry FFFormatList[2] = {
    {FourCC::CMP4, "mov", "mov format", "QuickTime / MOV", "mov", 1},
    {FourCC::MP3, "mp3", "MP3 (MPEG audio layer 3)", "audio/x-mpeg", "mp3", 1},
};

uint32_t CodecFourCC_2_CodecID(uint32_t fourcc)
{
    for (const CodecFourCCPair* pair = CodecArray; pair->fourcc; ++pair) {
        if (pair->fourcc == fourcc) {
            return pair->codecId;
        }
    }
    return 0;
}

// The entry returned is static and must not be freed.
const FFFormatEntry* GetFFOutputFormat(uint32_t fourcc)
{
    for (const FFFormatEntry& entry : FFFormatList) {
        if (entry.fourcc == fourcc) {
            return &entry;
        }
    }
    return nullptr;
}
}

// For 1 to 6 channels the mask has one bit set per channel: 0x607 has five.
uint64_t Mp3ChannelMask(int channels)
{
    switch (channels) {
    case 1:
        return AV_CH_LAYOUT_MONO; // 0x4
    case 2:
        return AV_CH_LAYOUT_STEREO; // 0x3
    case 3:
        return AV_CH_LAYOUT_2_1; // 0x103
    case 4:
        return AV_CH_LAYOUT_4POINT0; // 0x107
    case 5:
        return AV_CH_LAYOUT_5POINT0; // 0x607
    case 6:
        return AV_CH_LAYOUT_6POINT0; // 0x707
    default:
        return AV_CH_LAYOUT_STEREO;
    }
}
