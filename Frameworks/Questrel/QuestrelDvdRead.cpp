/*
 * Checks the tables of a DVD's IFO files against the bytes really read before libdvdread parses
 * them, and looks for scrambled packs in title video. openIfo() calls ifoOpen() only after
 * ifoTablesFit() has passed. That check loads the file into memory, tests the tables its header
 * points to, then follows menus and titles down to the single program chains. Offsets come from
 * the disc, so they are added up in 64 bits, where they cannot wrap. The disc handle is used but
 * not closed here.
 */
#include "Questrel/QuestrelDvdRead.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace QuestrelDvd {

namespace {

// An offset too close to the end reads as 0 instead of running past the buffer.
uint32_t bigEndian32(const std::vector<unsigned char>& bytes, size_t at)
{
    return at + 4 <= bytes.size() ? uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                        uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3])
                                  : 0;
}

// Returned in 32 bits so that the sum of three counts does not wrap at 65536.
uint32_t bigEndian16(const std::vector<unsigned char>& bytes, size_t at)
{
    return at + 2 <= bytes.size() ? uint32_t(bytes[at]) << 8 | uint32_t(bytes[at + 1]) : 0;
}

// One program chain and the tables it points to. libdvdread frees a command table twice when its
// commands do not fit it.
bool pgcFits(const std::vector<unsigned char>& bytes, uint64_t pgc)
{
    // The fixed part must fit before the counts and offsets inside it are read.
    constexpr uint64_t kPgcSize = 0xEC;
    if (pgc + kPgcSize > bytes.size()) {
        return false;
    }
    const uint32_t programs = bytes[size_t(pgc) + 2];
    const uint32_t cells = bytes[size_t(pgc) + 3];
    if (const uint32_t commands = bigEndian16(bytes, size_t(pgc) + 0xE4)) {
        const uint64_t table = pgc + commands;
        if (table + 8 > bytes.size()) {
            return false;
        }
        const uint32_t count = bigEndian16(bytes, size_t(table)) + bigEndian16(bytes, size_t(table) + 2) +
                               bigEndian16(bytes, size_t(table) + 4);
        const uint32_t lastByte = bigEndian16(bytes, size_t(table) + 6);
        // lastByte counts from the table's start and is inclusive, hence the + 1. Three commands
        // need 8 + 3 * 8 = 32 bytes, so lastByte must be at least 31, and that byte must lie
        // inside the file.
        if (count > 255 || 8 + uint64_t(count) * 8 > uint64_t(lastByte) + 1 || table + lastByte >= bytes.size()) {
            return false;
        }
    }
    // Each row holds where the chain keeps a table's offset and how many bytes that table needs:
    // 10 cells take 240 bytes in the second and 40 in the third. An offset of 0 passes as an
    // absent table.
    const struct {
        uint32_t offsetAt;
        uint64_t size;
    } tables[] = {{0xE6, programs}, {0xE8, uint64_t(cells) * 24}, {0xEA, uint64_t(cells) * 4}};
    for (const auto& t : tables) {
        if (const uint32_t offset = bigEndian16(bytes, size_t(pgc) + t.offsetAt);
            offset && pgc + offset + t.size > bytes.size()) {
            return false;
        }
    }
    return true;
}

// A program chain information table: a count, then 8-byte entries whose last word is the offset
// of their chain from the table's start.
bool pgcitFits(const std::vector<unsigned char>& bytes, uint64_t start)
{
    if (start + 8 > bytes.size()) {
        return false;
    }
    const uint32_t count = bigEndian16(bytes, size_t(start));
    if (start + 8 + uint64_t(count) * 8 > bytes.size()) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The offset is the second half of an entry: for i = 2 it sits at start + 8 + 16 + 4 =
        // start + 28. A table without entries passes.
        if (!pgcFits(bytes, start + bigEndian32(bytes, size_t(start + 8 + i * 8 + 4)))) {
            return false;
        }
    }
    return true;
}

// A menu table: one program chain table per language unit.
bool pgciUtFits(const std::vector<unsigned char>& bytes, uint64_t start)
{
    if (start + 8 > bytes.size()) {
        return false;
    }
    const uint32_t units = bigEndian16(bytes, size_t(start));
    if (start + 8 + uint64_t(units) * 8 > bytes.size()) {
        return false;
    }
    for (uint32_t i = 0; i < units; ++i) {
        // These offsets count from the menu table's start, while those inside a language's table
        // count from that table's own start.
        if (!pgcitFits(bytes, start + bigEndian32(bytes, size_t(start + 8 + i * 8 + 4)))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Set 0 means the disc's own IFO file, other numbers a title set. False does not tell a damaged
// file from a missing or unreadable one.
bool ifoTablesFit(dvd_reader_t* dvd, int set)
{
    // Real IFO files are whole sectors; libdvdread overruns its buffers on the last part of others.
    dvd_stat_t stat{};
    if (DVDFileStat(dvd, set, DVD_READ_INFO_FILE, &stat) != 0 || stat.size <= 0 || stat.size % DVD_VIDEO_LB_LEN != 0) {
        return false;
    }
    DvdFile file(DVDOpenFile(dvd, set, DVD_READ_INFO_FILE));
    if (!file) {
        return false;
    }
    // 16 MiB are 8192 sectors of 2048 bytes. The limit keeps a size taken from the disc from
    // deciding the allocation alone.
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
    // The checks below compare with bytes.size(), so it must be what was read, not what was asked
    // for. At least 256 bytes remain, enough for the header fields, which end at 0xE7.
    bytes.resize(size_t(read));
    const char* magic = set == 0 ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS";
    if (std::memcmp(bytes.data(), magic, 12) != 0) {
        return false;
    }
    // Sector pointers of the tables in the information header.
    const size_t first = set == 0 ? 0xC4 : 0xC8;
    const size_t last = set == 0 ? 0xDC : 0xE4;
    // Seven pointers for the disc's own file, eight for a title set. A pointer of 0 means that the
    // table is absent.
    for (size_t at = first; at <= last; at += 4) {
        const uint64_t sector = bigEndian32(bytes, at);
        if (sector == 0) {
            continue;
        }
        const uint64_t start = sector * DVD_VIDEO_LB_LEN;
        if (start + 8 > bytes.size()) {
            return false;
        }
        // Every table starts with a count and the offset of its last byte; the address maps (VOBU
        // admaps) with that offset alone.
        const bool addressMap = at == 0xDC || (set != 0 && at == 0xE4);
        const uint64_t lastByte = bigEndian32(bytes, size_t(start) + (addressMap ? 0 : 4));
        if (addressMap) {
            if (lastByte < 3 || start + lastByte >= bytes.size()) {
                return false;
            }
            continue;
        }
        if (lastByte < 7 || start + lastByte >= bytes.size()) { // shorter than its own header
            return false;
        }
        // The title tables hold their entries (12 and 4 bytes) after the header.
        const uint64_t count = bigEndian16(bytes, size_t(start));
        const bool titleTable = (set == 0 && at == 0xC4) || (set != 0 && at == 0xC8);
        // Ten titles need 8 + 10 * 12 = 128 bytes in the disc's own file, so lastByte must be at
        // least 127; in a title set ten entries need 48 bytes and lastByte 47. A title table
        // without entries is refused.
        if (titleTable && (count == 0 || 8 + count * (set == 0 ? 12 : 4) > lastByte + 1)) {
            return false;
        }
    }
    // The program chains, whose command tables libdvdread reads carelessly.
    const uint64_t sector = DVD_VIDEO_LB_LEN;
    if (set == 0) {
        // This pointer is a byte offset and is used as it stands; the ones below are sector
        // numbers and are multiplied first.
        if (const uint32_t firstPlay = bigEndian32(bytes, 0x84); firstPlay && !pgcFits(bytes, firstPlay)) {
            return false;
        }
        if (const uint32_t menus = bigEndian32(bytes, 0xC8); menus && !pgciUtFits(bytes, menus * sector)) {
            return false;
        }
    } else {
        if (const uint32_t titles = bigEndian32(bytes, 0xCC); titles && !pgcitFits(bytes, titles * sector)) {
            return false;
        }
        if (const uint32_t menus = bigEndian32(bytes, 0xD0); menus && !pgciUtFits(bytes, menus * sector)) {
            return false;
        }
    }
    return true;
}

// Samples up to 32 sectors of title video from `firstSector`; one scrambled pack is enough for
// true. False also covers a file that cannot be opened and a read that fails.
bool titleIsScrambled(dvd_reader_t* dvd, int titleSet, uint32_t firstSector)
{
    DvdFile vob(DVDOpenFile(dvd, titleSet, DVD_READ_TITLE_VOBS));
    if (!vob) {
        return false;
    }
    std::vector<unsigned char> block(DVD_VIDEO_LB_LEN * 32);
    const ssize_t read = DVDReadBlocks(vob.get(), int(firstSector), 32, block.data());
    for (ssize_t b = 0; b < read; ++b) {
        const unsigned char* pack = block.data() + b * DVD_VIDEO_LB_LEN;
        if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba) {
            continue;
        }
        // The low three bits give the number of stuffing bytes behind the 14-byte pack header:
        // with 3 of them the packet starts at byte 17.
        const int stuffing = pack[13] & 0x07;
        const unsigned char* pes = pack + 14 + stuffing;
        if (pes + 7 > pack + DVD_VIDEO_LB_LEN || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) {
            continue;
        }
        const unsigned char id = pes[3];
        const bool media = id == 0xbd || (id >= 0xc0 && id <= 0xef);
        // The top two bits must be 10, the mark of an MPEG-2 packet header; the next two are
        // nonzero for scrambled data. So 0x90 counts as scrambled and 0x80 does not.
        if (media && (pes[6] & 0xc0) == 0x80 && (pes[6] & 0x30) != 0) {
            return true;
        }
    }
    return false;
}

// Null when the check or ifoOpen() fails, so the result must be tested before use.
Ifo openIfo(dvd_reader_t* dvd, int set)
{
    return ifoTablesFit(dvd, set) ? Ifo(ifoOpen(dvd, set)) : nullptr;
}

} // namespace QuestrelDvd
