#pragma once

#include <QString>

#include <cstdint>

// The canonical codec codes of this framework, shared by the probe and the conversion engine: one
// FourCC per codec (never a container's tag), with the FFmpeg codec name it stands for.
struct QVCodecEntry {
    uint32_t fourCC;
    const char* ffmpegName; // avcodec_descriptor_get_by_name() accepts it
    char kind;              // 'v' video, 'a' audio, 's' subtitle
    bool textSubtitle;      // a text subtitle codec: can be written out as a subtitle file
};

namespace QVCodecTable {

// Null when the codec has no code here.
const QVCodecEntry* entryForFFmpegName(const char* ffmpegName);
const QVCodecEntry* entryForFourCC(uint32_t fourCC);
// The code of an FFmpeg codec; 0 when it has none.
uint32_t fourCCForFFmpegName(const char* ffmpegName);
// A short display name ("H.264", "AAC"); the FourCC's text when the table does not know it.
QString displayName(uint32_t fourCC);
// True for text subtitle codecs (SubRip, ASS, WebVTT, timed text...).
bool subtitleCanExport(uint32_t fourCC);
// Whether libavcodec has a decoder for the codec; true for a code this table does not know (it
// cannot be judged here, so it is not held against the file).
bool hasDecoder(uint32_t fourCC);

} // namespace QVCodecTable
