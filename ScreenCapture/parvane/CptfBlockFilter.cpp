/*
 * Locates an event block in an MP4-style file, decodes and checks it, and builds a smaller block
 * for the selected streams. The caller finds the block, reads its bytes, parses them and then
 * filters the result. The parser checks ids, counts and ranges against the block and the stream
 * tables, and the filter indexes with them without checking again, so a field newly used by the
 * filter needs its check in the parser. Box headers are big-endian, while the block's own numbers
 * are little-endian.
 */
#include "parvane/CptfBlockFilter.h"

#include <cstring>

namespace {

// The largest stream index of a media stream in the block; event ids start above it.
constexpr uint32_t kLastMediaIndex = 255;

bool readAt(std::FILE* file, uint64_t position, void* out, std::size_t size)
{
    return fseeko(file, off_t(position), SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

// Returns 64 bits so that the caller can shift one half of a large box size up by 32 without
// losing it.
uint64_t be32(const uint8_t* at)
{
    return uint64_t(at[0]) << 24 | uint64_t(at[1]) << 16 | uint64_t(at[2]) << 8 | uint64_t(at[3]);
}

void append32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    Cptf::PutLE32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void append64(std::vector<uint8_t>& out, uint64_t value)
{
    uint8_t bytes[8];
    Cptf::PutLE64(bytes, value);
    out.insert(out.end(), bytes, bytes + 8);
}

} // namespace

// Walks the top-level boxes from the start of the file, reading headers only and jumping from box
// to box by size. A tail shorter than a box header ends the walk.
std::optional<CptfLocation> FindCptfBlock(std::FILE* file, uint64_t fileSize, std::string* why)
{
    uint64_t at = 0;
    bool first = true;
    while (at + Cptf::kBoxHeaderSize <= fileSize) {
        uint8_t header[16];
        if (!readAt(file, at, header, Cptf::kBoxHeaderSize)) {
            *why = "the file cannot be read";
            return std::nullopt;
        }
        uint64_t size = be32(header);
        uint64_t headerSize = Cptf::kBoxHeaderSize;
        // A size of 1 means that the real 64-bit size follows the box type, which makes the header
        // 16 bytes long.
        if (size == 1) {
            if (at + 16 > fileSize || !readAt(file, at + 8, header + 8, 8)) {
                *why = "a large box size passes the end of the file";
                return std::nullopt;
            }
            size = be32(header + 8) << 32 | be32(header + 12);
            headerSize = 16;
        }
        // Only the first box is tested: a file of another kind is turned away before its bytes are
        // taken for box sizes.
        if (first && std::memcmp(header + 4, "ftyp", 4) != 0) {
            *why = "the file does not start with 'ftyp'";
            return std::nullopt;
        }
        first = false;
        // A size of 0 would keep the walk on the same box forever, and one below the header size
        // would land inside the header. Comparing with the bytes left avoids a sum that could
        // overflow.
        if (size == 0 || size < headerSize || size > fileSize - at) {
            *why = "a box size of " + std::to_string(size) + " does not fit the file";
            return std::nullopt;
        }
        // Other 'skip' boxes are ordinary padding, so the magic decides, and the first box that
        // carries it wins.
        if (std::memcmp(header + 4, Cptf::kSkipType, 4) == 0 && size >= headerSize + sizeof Cptf::kMagic) {
            uint8_t magic[4];
            if (readAt(file, at + headerSize, magic, sizeof magic) &&
                std::memcmp(magic, Cptf::kMagic, sizeof magic) == 0) {
                // The location starts at the magic and leaves out the box header.
                return CptfLocation{at + headerSize, size - headerSize};
            }
        }
        at += size;
    }
    *why = "no 'skip' box holds an event block";
    return std::nullopt;
}

std::optional<ParsedCptf> ParseCptfBlock(std::vector<uint8_t> bytes, std::string* why)
{
    const uint64_t size = bytes.size();
    if (size < Cptf::HeaderSize(0, 0) || std::memcmp(bytes.data(), Cptf::kMagic, sizeof Cptf::kMagic) != 0) {
        *why = "the block is shorter than its header";
        return std::nullopt;
    }
    ParsedCptf block;
    const uint64_t n = Cptf::GetLE32(bytes.data() + 4);
    // Each count is checked before it is used to find the next field: N gives the position of M,
    // and both give the position of the index offset.
    if (Cptf::HeaderSize(n, 0) > size) {
        *why = "N = " + std::to_string(n) + " does not fit the block";
        return std::nullopt;
    }
    const uint64_t m = Cptf::GetLE32(bytes.data() + Cptf::StreamCountPosition(n));
    if (Cptf::HeaderSize(n, m) > size) {
        *why = "M = " + std::to_string(m) + " does not fit the block";
        return std::nullopt;
    }
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* entry = bytes.data() + 8 + Cptf::kEventStreamEntrySize * i;
        block.eventStreams.push_back({Cptf::GetLE32(entry), Cptf::GetLE32(entry + 4), Cptf::GetLE32(entry + 8)});
        // The filter uses this id as an index into tables of kCptfTableEntries entries; the stream
        // indexes and packet ids below are limited for the same reason.
        if (block.eventStreams.back().streamId >= kCptfTableEntries) {
            *why = "an event stream id is beyond the stream tables";
            return std::nullopt;
        }
    }
    for (uint64_t i = 0; i < m; ++i) {
        const uint8_t* entry = bytes.data() + Cptf::StreamCountPosition(n) + 4 + Cptf::kStreamEntrySize * i;
        block.streams.push_back({Cptf::GetLE32(entry), Cptf::GetLE32(entry + 4)});
        if (block.streams.back().streamIndex >= kCptfTableEntries) {
            *why = "a stream index is beyond the stream tables";
            return std::nullopt;
        }
    }
    const uint64_t headerSize = Cptf::HeaderSize(n, m);
    const uint64_t indexOffset = Cptf::GetLE64(bytes.data() + Cptf::IndexOffsetPosition(n, m));
    const uint64_t p = Cptf::GetLE32(bytes.data() + Cptf::PacketCountPosition(n, m));
    // The offset is compared with the size first, so the subtraction cannot wrap. Dividing the
    // room left by the record size avoids multiplying an unchecked count.
    if (indexOffset < headerSize || indexOffset > size || p > (size - indexOffset) / Cptf::kIndexRecordSize) {
        *why = "the index does not lie inside the block";
        return std::nullopt;
    }
    for (uint64_t i = 0; i < p; ++i) {
        const Cptf::IndexRecord record =
            Cptf::DecodeIndexRecord(bytes.data() + indexOffset + Cptf::kIndexRecordSize * i);
        if (record.streamId >= kCptfTableEntries) {
            *why = "a packet's stream id is beyond the stream tables";
            return std::nullopt;
        }
        // The position is checked before it is subtracted: in a block of 1000 bytes, a payload at
        // 900 may have 100 bytes but not 101.
        if (record.position < headerSize || record.position > size || record.size > size - record.position) {
            *why = "a payload does not lie inside the block";
            return std::nullopt;
        }
        block.index.push_back(record);
    }
    // Moved only now, since the loops above still read from the vector.
    block.bytes = std::move(bytes);
    return block;
}

// Builds the new block in file order: magic, event streams, media streams, index offset and count,
// payloads, index. Both tables are indexed by the stream numbers of the input file.
std::vector<uint8_t> FilterCptfBlock(const ParsedCptf& block, const int32_t* selected, const int32_t* outputIndex)
{
    std::vector<Cptf::EventStreamEntry> events;
    for (const Cptf::EventStreamEntry& entry : block.eventStreams) {
        if (selected[entry.streamId]) {
            events.push_back(entry);
        }
    }
    std::vector<Cptf::StreamEntry> streams;
    for (Cptf::StreamEntry entry : block.streams) {
        if (!selected[entry.streamIndex]) {
            continue;
        }
        // Media streams take their number in the output, so input stream 2 mapped to 1 is written
        // as 1. Event ids lie above this limit and keep theirs, which their index records still
        // use.
        if (entry.streamIndex <= kLastMediaIndex) {
            // A selected stream that got no output stream has no valid number to write, so its
            // entry is dropped.
            if (outputIndex[entry.streamIndex] < 0) {
                continue;
            }
            entry.streamIndex = uint32_t(outputIndex[entry.streamIndex]);
        }
        streams.push_back(entry);
    }
    std::vector<Cptf::IndexRecord> index;
    for (const Cptf::IndexRecord& record : block.index) {
        if (selected[record.streamId]) {
            index.push_back(record);
        }
    }

    std::vector<uint8_t> out(Cptf::kMagic, Cptf::kMagic + sizeof Cptf::kMagic);
    append32(out, uint32_t(events.size()));
    for (const Cptf::EventStreamEntry& entry : events) {
        uint8_t bytes[Cptf::kEventStreamEntrySize];
        Cptf::EncodeEventStreamEntry(entry, bytes);
        out.insert(out.end(), bytes, bytes + sizeof bytes);
    }
    append32(out, uint32_t(streams.size()));
    for (const Cptf::StreamEntry& entry : streams) {
        uint8_t bytes[Cptf::kStreamEntrySize];
        Cptf::EncodeStreamEntry(entry, bytes);
        out.insert(out.end(), bytes, bytes + sizeof bytes);
    }
    // The index offset and packet count are known only once the payloads are placed, so zeros hold
    // their room. The place is kept as an offset because the growing vector may move its storage.
    const std::size_t indexOffsetField = out.size();
    append64(out, 0);
    append32(out, 0);
    for (Cptf::IndexRecord& record : index) {
        // Payloads are packed without gaps and their records follow them. If the new header ends
        // at 80, a kept payload of 30 bytes from position 120 moves to 80, and the next one starts
        // at 110.
        const uint64_t position = out.size();
        out.insert(out.end(), block.bytes.begin() + std::ptrdiff_t(record.position),
                   block.bytes.begin() + std::ptrdiff_t(record.position + record.size));
        record.position = position;
    }
    // With no packet the index still follows the header, as the muxer writes it.
    const uint64_t indexOffset = out.size();
    for (const Cptf::IndexRecord& record : index) {
        uint8_t bytes[Cptf::kIndexRecordSize];
        Cptf::EncodeIndexRecord(record, bytes);
        out.insert(out.end(), bytes, bytes + sizeof bytes);
    }
    // Fills in the two placeholders: 8 bytes of offset, then 4 bytes of count.
    Cptf::PutLE64(out.data() + indexOffsetField, indexOffset);
    Cptf::PutLE32(out.data() + indexOffsetField + 8, uint32_t(index.size()));
    return out;
}
