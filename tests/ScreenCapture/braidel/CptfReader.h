#pragma once

// The tests' own reader of the 'CPTF' event block and of the 'skip' box around it, written from
// the format's table (independent of the library's writer).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CptfBlock {
    struct EventStream {
        uint32_t id = 0;
        uint32_t fourcc = 0;
    };
    struct Stream {
        uint32_t index = 0;
        uint32_t recordType = 0;
    };
    struct Packet {
        uint32_t streamId = 0;
        uint64_t position = 0;
        int64_t pts = 0;
        std::vector<uint8_t> payload;
    };
    std::vector<EventStream> eventStreams;
    std::vector<Stream> streams;
    uint64_t indexOffset = 0;
    uint64_t headerSize = 0; // where the first payload starts
    std::vector<Packet> packets;
};

std::vector<uint8_t> readFileBytes(const std::string& path);

// Parses a block that starts at `bytes[0]`; nothing when it is not a well-formed block.
std::optional<CptfBlock> parseCptf(const std::vector<uint8_t>& bytes);

// The payload of the first 'skip' box of an ISO media file that holds a block, walking the boxes
// from the start ('ftyp' first); nothing when there is none.
std::optional<std::vector<uint8_t>> findCptfInMedia(const std::vector<uint8_t>& file);

// The block a recording at `path` carries, parsed; nothing when it has none or it is malformed.
std::optional<CptfBlock> readCptfOfMedia(const std::string& path);
