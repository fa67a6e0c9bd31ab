#pragma once

// Reading the 'CPTF' event block of a recording (braidel/CptfFormat.h) and keeping the part of it
// that belongs to the streams a conversion keeps. The block comes from a file the converter did
// not write, so every count, offset, position, size and identifier is checked before it is used.

#include "braidel/CptfFormat.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The converter's selection and stream map hold this many entries (stream indices and event ids).
inline constexpr uint32_t kCptfTableEntries = 1024;

struct CptfLocation {
    uint64_t start = 0; // the magic's position in the file
    uint64_t size = 0;  // from the magic to the end of its 'skip' box
};

// Walks the top-level boxes of a media file of `fileSize` bytes from its start ('ftyp' first; a
// size of 1 takes the 64-bit size behind the type): the first 'skip' box whose payload begins with
// the magic. Nothing (and `why`) for a file that does not start with 'ftyp', a box size of 0, one
// below its header or one that passes the end of the file, or no such box.
std::optional<CptfLocation> FindCptfBlock(std::FILE* file, uint64_t fileSize, std::string* why);

struct ParsedCptf {
    std::vector<Cptf::EventStreamEntry> eventStreams;
    std::vector<Cptf::StreamEntry> streams;
    std::vector<Cptf::IndexRecord> index;
    std::vector<uint8_t> bytes; // the whole block
};

// Nothing (and `why`) unless N, M and P fit the block, the index lies inside it behind the header,
// every payload lies inside it, and every stream id and index is below kCptfTableEntries.
std::optional<ParsedCptf> ParseCptfBlock(std::vector<uint8_t> bytes, std::string* why);

// The block for the converted file: the event streams and stream-table entries whose id or index
// is selected, in order, media indices (255 or below) replaced by their output index (entries of
// streams that are not in the output are left out); the packets of selected streams, in order,
// their payloads copied behind the new header. `selected` and `outputIndex` have
// kCptfTableEntries entries.
std::vector<uint8_t> FilterCptfBlock(const ParsedCptf& block, const int32_t* selected, const int32_t* outputIndex);
