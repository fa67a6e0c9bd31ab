#pragma once

// The muxer's exported tables: codec FourCCs to FFmpeg codec ids, and output-format FourCCs to the
// FFmpeg output formats. The codec ids are those of the FFmpeg the library is built against: the
// table keeps the codec, so H.264 is AV_CODEC_ID_H264 whatever its number.

#include "ComSupport/ComTypes.h"

#include <cstdint>

struct CodecFourCCPair {
    uint32_t fourcc;
    uint32_t codecId;
};

struct FFFormatEntry {
    uint32_t fourcc; // output format: 'CMP4' or 'MP3 '
    const char* shortName;
    const char* description;
    const char* mimeText; // the third argument of av_guess_format
    const char* extension;
    int32_t flag;
};

extern "C" {
// 13 pairs, ended by a pair of zeros.
COM_EXPORT extern const CodecFourCCPair CodecArray[14];
// 'CMP4' ("mov") and 'MP3 ' ("mp3").
COM_EXPORT extern const FFFormatEntry FFFormatList[2];

// The codec id of a codec FourCC; 0 when the table has none.
COM_EXPORT uint32_t CodecFourCC_2_CodecID(uint32_t fourcc);
// The entry of an output-format FourCC, or null.
COM_EXPORT const FFFormatEntry* GetFFOutputFormat(uint32_t fourcc);
}

// The FFmpeg channel-layout mask an MP3 stream of `channels` is written with: 1 mono, 2 stereo,
// 3 to 6 the usual surround masks; any other count stereo.
uint64_t Mp3ChannelMask(int channels);
