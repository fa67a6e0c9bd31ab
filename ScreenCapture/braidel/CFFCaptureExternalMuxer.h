#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CCritical.h"
#include "ComSupport/CaptureCodes.h"
#include "ComSupport/MEDIA_FRAME.h"
#include "ComSupport/posix_event.h"
#include "braidel/CptfFormat.h"
#include "braidel/SideFile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// The side-file writer: keeps the event packets of a recording (keyboard, mouse, marker) in a
// 'CPTF' file (braidel/CptfFormat.h) while the media file is written. The muxer fills the tables,
// then Start creates the file and the writer thread; WriteFrame queues packets from any thread;
// Stop writes every packet still queued, then the index, and patches the index offset and the
// packet count into the header.
//
// Threads: the tables, Start and Stop belong to the muxer's controlling thread; WriteFrame comes
// from the encode filters' threads; only the writer thread touches the file once Start succeeded.
class CFFCaptureExternalMuxer : public BaseThread {
public:
    // Paths of at most this many characters (the muxer's buffers).
    static constexpr std::size_t kMaxPathCharacters = 511;

    CFFCaptureExternalMuxer();
    // Stops the writer first, so its file is complete.
    ~CFFCaptureExternalMuxer() override;

    // False (and no path) for a null path or one beyond the limits.
    bool SetOutputFile(const wchar_t* path);
    // Appends an event stream: its position, or -1 when 256 are there.
    int AddStream(uint32_t fourcc, int32_t id);
    // Replaces the stream table with `count` (at most 256) entries.
    void SetStreamTypes(const int32_t* indices, const VAVScreenRecordingStreamType* types, int32_t count);

    // 1 when the file was created and the thread started, else 0.
    int Start();
    // Copies the event record (data at byte 16, size at 24) as a packet of stream `id`. Dropped
    // unless the writer was started and is not stopping.
    void WriteFrame(const MEDIA_FRAME* frame, int32_t id);
    // Ends the thread once every queued packet is written and the block completed; 0, or
    // 0x80000008 when the file could not be written whole (or was never created).
    int Stop();

    // The side file made by Start (its path is the one asked for, or a fresh name beside it when
    // that was taken); empty before.
    SideFile& File() { return m_side; }
    // Removes the side file this writer made, and nothing else.
    void RemoveFile() { m_side.Remove(); }

    int svc() override;

private:
    struct Packet {
        int32_t streamId = 0;
        int64_t pts = 0;
        std::vector<uint8_t> data;
    };

    bool WriteBytes(const void* data, std::size_t size);
    bool WriteHeader();
    // Writes every queued packet; false once a write failed.
    bool WriteQueued();
    bool FinishBlock();

    std::FILE* m_file = nullptr;
    std::string m_utf8Path;
    SideFile m_side;
    std::vector<Cptf::EventStreamEntry> m_eventStreams;
    std::vector<Cptf::StreamEntry> m_streams;
    std::vector<Cptf::IndexRecord> m_index;
    uint64_t m_position = 0;
    bool m_writeFailed = false;
    std::atomic<bool> m_accepting{false};
    CCritical m_queueMutex;
    std::deque<Packet> m_queue;
    posix_event m_wakeEvent{0, 0};
};
