#pragma once

#include <cstdint>

// What an output container can carry, by the container FourCC of an encoder record.
struct QVContainerEntry {
    uint32_t fourCC;
    const char* muxer;     // FFmpeg muxer name
    const char* extension; // without the dot
    bool multiTrack;       // several audio and subtitle tracks
    bool tags;
    bool chapters;
    const char* subtitleCodec; // "mov_text", "ass", "copy", or null for none
};

namespace QVContainerTable {

// Null for unknown or zero codes.
const QVContainerEntry* entryForFourCC(uint32_t containerFourCC);

} // namespace QVContainerTable
