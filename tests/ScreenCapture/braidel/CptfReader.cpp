/*
 * Pulls the event block out of a finished media file and decodes it into a CptfBlock. The file is
 * read whole, the box walk copies out the payload of the matching box, and the parser turns that
 * copy into tables and packets, so offsets in the block count from its magic and not from the
 * start of the file. An unreadable file, a missing box and a malformed record alike end as an
 * empty optional, not as a partial result.
 */
#include "CptfReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t le32(const std::vector<uint8_t>& b, uint64_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint64_t le64(const std::vector<uint8_t>& b, uint64_t at)
{
    return uint64_t(le32(b, at)) | uint64_t(le32(b, at + 4)) << 32;
}

// Returned as 64 bits so that the high half of a 64-bit box size can be shifted up by 32 without
// losing it.
uint64_t be32(const std::vector<uint8_t>& b, uint64_t at)
{
    return uint64_t(b[at]) << 24 | uint64_t(b[at + 1]) << 16 | uint64_t(b[at + 2]) << 8 | uint64_t(b[at + 3]);
}

} // namespace

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, in which the box walk finds nothing.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<CptfBlock> parseCptf(const std::vector<uint8_t>& b)
{
    // 24 bytes make the smallest block: the magic, three counts of zero and the 8-byte index
    // offset.
    if (b.size() < 24 || std::memcmp(b.data(), "CPTF", 4) != 0) {
        return std::nullopt;
    }
    CptfBlock block;
    const uint64_t n = le32(b, 4);
    uint64_t at = 8;
    // The count is held in 64 bits, so 12 * n does not wrap even for the largest 32-bit count.
    if (at + 12 * n + 4 > b.size()) {
        return std::nullopt;
    }
    for (uint64_t i = 0; i < n; ++i, at += 12) {
        block.eventStreams.push_back({le32(b, at), le32(b, at + 4)});
        if (le32(b, at + 8) != 0) {
            return std::nullopt;
        }
    }
    const uint64_t m = le32(b, at);
    at += 4;
    if (at + 8 * m + 12 > b.size()) {
        return std::nullopt;
    }
    for (uint64_t i = 0; i < m; ++i, at += 8) {
        block.streams.push_back({le32(b, at), le32(b, at + 4)});
    }
    block.indexOffset = le64(b, at);
    const uint64_t p = le32(b, at + 8);
    block.headerSize = at + 12;
    if (block.indexOffset < block.headerSize || block.indexOffset + 32 * p > b.size()) {
        return std::nullopt;
    }
    for (uint64_t i = 0; i < p; ++i) {
        const uint64_t record = block.indexOffset + 32 * i;
        CptfBlock::Packet packet;
        packet.streamId = le32(b, record);
        packet.position = le64(b, record + 8);
        packet.pts = int64_t(le64(b, record + 16));
        const uint32_t size = le32(b, record + 24);
        if (le32(b, record + 4) != 0 || le32(b, record + 28) != 0 || packet.position + size > block.indexOffset) {
            return std::nullopt;
        }
        packet.payload.assign(b.begin() + std::ptrdiff_t(packet.position),
                              b.begin() + std::ptrdiff_t(packet.position + size));
        block.packets.push_back(std::move(packet));
    }
    return block;
}

std::optional<std::vector<uint8_t>> findCptfInMedia(const std::vector<uint8_t>& file)
{
    uint64_t at = 0;
    bool first = true;
    while (at + 8 <= file.size()) {
        uint64_t size = be32(file, at);
        const std::string type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        uint64_t header = 8;
        // A 32-bit size of 1 means that the real size follows the type as 64 bits, which makes the
        // header 16 bytes long.
        if (size == 1) {
            if (at + 16 > file.size()) {
                return std::nullopt;
            }
            size = be32(file, at + 8) << 32 | be32(file, at + 12);
            header = 16;
        }
        if (size == 0 || size < header || at + size > file.size() || (first && type != "ftyp")) {
            return std::nullopt;
        }
        first = false;
        // A 'skip' box can also be plain padding, so one without the magic is stepped over like
        // other boxes.
        if (type == "skip" && size >= header + 4 && std::memcmp(file.data() + at + header, "CPTF", 4) == 0) {
            return std::vector<uint8_t>(file.begin() + std::ptrdiff_t(at + header),
                                        file.begin() + std::ptrdiff_t(at + size));
        }
        at += size;
    }
    return std::nullopt;
}

std::optional<CptfBlock> readCptfOfMedia(const std::string& path)
{
    const std::optional<std::vector<uint8_t>> payload = findCptfInMedia(readFileBytes(path));
    return payload ? parseCptf(*payload) : std::nullopt;
}
