#pragma once

// The 'CPTF' event block: the keyboard, mouse and marker packets of a recording, kept beside the
// media streams and appended to the media file in a 'skip' box. The one description of the format
// for its writer and its readers. Every integer of the block is little-endian, written and read
// byte by byte here whatever the host's order; only the box size is big-endian.
//
// Block layout (positions from the magic):
//   0                 magic "CPTF"
//   4                 uint32 N, event streams
//   8                 N x EventStreamEntry
//   8 + 12N           uint32 M, media and event streams in creation order
//   12 + 12N          M x StreamEntry
//   12 + 12N + 8M     uint64 index offset (0 until the block is completed)
//   20 + 12N + 8M     uint32 P, packets (0 until the block is completed)
//   24 + 12N + 8M     payloads, back to back, in arrival order
//   index offset      P x IndexRecord, in payload order

#include <cstdint>

namespace Cptf {

inline constexpr uint8_t kMagic[4] = {'C', 'P', 'T', 'F'};
// Event stream ids: 256 + n for the n-th event stream, apart from container stream indices.
inline constexpr uint32_t kEventStreamIdBase = 256;
// The most event streams and table entries a block is written with.
inline constexpr uint32_t kMaxStreams = 256;

struct EventStreamEntry {
    uint32_t streamId;
    uint32_t fourcc; // 'keyb', 'mice' or 'mark'
    uint32_t reserved;
};
struct StreamEntry {
    uint32_t streamIndex; // the container's stream index, or the event stream id
    uint32_t recordType;  // VAVScreenRecordingStreamType; 0 without a codec configuration record
};
struct IndexRecord {
    uint32_t streamId;
    uint32_t reserved4;
    uint64_t position; // of the payload, from the magic
    int64_t pts;       // 100-ns units from the start of capture
    uint32_t size;
    uint32_t reserved28;
};

inline constexpr uint32_t kEventStreamEntrySize = 12;
inline constexpr uint32_t kStreamEntrySize = 8;
inline constexpr uint32_t kIndexRecordSize = 32;
static_assert(sizeof(EventStreamEntry) == kEventStreamEntrySize);
static_assert(sizeof(StreamEntry) == kStreamEntrySize);
static_assert(sizeof(IndexRecord) == kIndexRecordSize);

constexpr uint64_t StreamCountPosition(uint64_t n)
{
    return 8 + kEventStreamEntrySize * n;
}
constexpr uint64_t IndexOffsetPosition(uint64_t n, uint64_t m)
{
    return StreamCountPosition(n) + 4 + kStreamEntrySize * m;
}
constexpr uint64_t PacketCountPosition(uint64_t n, uint64_t m)
{
    return IndexOffsetPosition(n, m) + 8;
}
// Where the first payload goes: the size of the header.
constexpr uint64_t HeaderSize(uint64_t n, uint64_t m)
{
    return PacketCountPosition(n, m) + 4;
}
static_assert(IndexOffsetPosition(0, 0) == 12 && PacketCountPosition(0, 0) == 20);
static_assert(HeaderSize(0, 0) == 24 && HeaderSize(1, 0) == 36 && HeaderSize(0, 1) == 32);
static_assert(HeaderSize(2, 4) == 24 + 12 * 2 + 8 * 4 && HeaderSize(2, 4) == 80);

// The appendix: a 'skip' box around the block.
inline constexpr uint8_t kSkipType[4] = {'s', 'k', 'i', 'p'};
inline constexpr uint32_t kBoxHeaderSize = 8;
// The side file is copied into the media file in pieces of at most this many bytes.
inline constexpr uint32_t kAppendChunkBytes = 1048576;

inline void PutLE32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}
inline void PutLE64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}
inline void PutBE32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = uint8_t(value >> (8 * (3 - i)));
    }
}
inline uint32_t GetLE32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
inline uint64_t GetLE64(const uint8_t* at)
{
    return uint64_t(GetLE32(at)) | uint64_t(GetLE32(at + 4)) << 32;
}

inline void EncodeEventStreamEntry(const EventStreamEntry& entry, uint8_t (&out)[kEventStreamEntrySize])
{
    PutLE32(out, entry.streamId);
    PutLE32(out + 4, entry.fourcc);
    PutLE32(out + 8, entry.reserved);
}
inline void EncodeStreamEntry(const StreamEntry& entry, uint8_t (&out)[kStreamEntrySize])
{
    PutLE32(out, entry.streamIndex);
    PutLE32(out + 4, entry.recordType);
}
inline void EncodeIndexRecord(const IndexRecord& record, uint8_t (&out)[kIndexRecordSize])
{
    PutLE32(out, record.streamId);
    PutLE32(out + 4, record.reserved4);
    PutLE64(out + 8, record.position);
    PutLE64(out + 16, uint64_t(record.pts));
    PutLE32(out + 24, record.size);
    PutLE32(out + 28, record.reserved28);
}
inline IndexRecord DecodeIndexRecord(const uint8_t* in)
{
    return IndexRecord{GetLE32(in),      GetLE32(in + 4), GetLE64(in + 8), int64_t(GetLE64(in + 16)),
                       GetLE32(in + 24), GetLE32(in + 28)};
}

} // namespace Cptf
