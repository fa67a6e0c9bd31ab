#include "Questrel/QuestrelDvdRead.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace QuestrelDvd {

namespace {

uint32_t bigEndian32(const std::vector<unsigned char>& bytes, size_t at)
{
    return at + 4 <= bytes.size() ? uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                        uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3])
                                  : 0;
}

} // namespace

bool ifoTablesFit(dvd_reader_t* dvd, int set)
{
    DvdFile file(DVDOpenFile(dvd, set, DVD_READ_INFO_FILE));
    if (!file) {
        return false;
    }
    constexpr size_t kMaxIfoBytes = 16 * 1024 * 1024;
    const ssize_t blocks = DVDFileSize(file.get());
    if (blocks <= 0 || size_t(blocks) * DVD_VIDEO_LB_LEN > kMaxIfoBytes) {
        return false;
    }
    std::vector<unsigned char> bytes(size_t(blocks) * DVD_VIDEO_LB_LEN);
    if (DVDFileSeek(file.get(), 0) != 0) {
        return false;
    }
    const ssize_t read = DVDReadBytes(file.get(), bytes.data(), bytes.size());
    if (read < 0x100) {
        return false;
    }
    bytes.resize(size_t(read));
    const char* magic = set == 0 ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS";
    if (std::memcmp(bytes.data(), magic, 12) != 0) {
        return false;
    }
    // Sector pointers of the tables in the information header.
    const size_t first = set == 0 ? 0xC4 : 0xC8;
    const size_t last = set == 0 ? 0xDC : 0xE4;
    for (size_t at = first; at <= last; at += 4) {
        const uint64_t sector = bigEndian32(bytes, at);
        if (sector == 0) {
            continue;
        }
        const uint64_t start = sector * DVD_VIDEO_LB_LEN;
        if (start + 8 > bytes.size()) {
            return false;
        }
        // Every table starts with a count and the offset of its last byte.
        const uint64_t lastByte = bigEndian32(bytes, size_t(start) + 4);
        if (start + lastByte >= bytes.size()) {
            return false;
        }
    }
    return true;
}

Ifo openIfo(dvd_reader_t* dvd, int set)
{
    return ifoTablesFit(dvd, set) ? Ifo(ifoOpen(dvd, set)) : nullptr;
}

} // namespace QuestrelDvd
