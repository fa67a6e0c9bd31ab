/*
 * Keeps a recording's event packets in a binary side file: a header with two stream tables, the
 * packet bytes back to back, then an index that locates each packet. WriteFrame copies packets
 * into a queue under a lock, and the writer thread in svc takes them out and writes them. The
 * tables must be filled before Start, because the header is written from them at once and its size
 * fixes each later offset. The first failed write is remembered, and Stop then reports the whole
 * file as failed.
 */
#include "braidel/CFFCaptureExternalMuxer.h"

#include "ComSupport/CSingleLock.h"
#include "ComSupport/ComTypes.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"

#include <cerrno>
#include <cstring>

namespace {

// How long the writer thread sleeps when no packet waits.
constexpr unsigned int kIdleWaitMs = 30;

} // namespace

CFFCaptureExternalMuxer::CFFCaptureExternalMuxer() = default;

CFFCaptureExternalMuxer::~CFFCaptureExternalMuxer()
{
    Stop();
    if (m_file) {
        std::fclose(m_file);
    }
}

bool CFFCaptureExternalMuxer::SetOutputFile(const wchar_t* path)
{
    return Scribbal::CapturePathToUtf8(path, kMaxPathCharacters, m_utf8Path);
}

int CFFCaptureExternalMuxer::AddStream(uint32_t fourcc, int32_t id)
{
    if (m_eventStreams.size() >= Cptf::kMaxStreams) {
        return -1;
    }
    m_eventStreams.push_back({uint32_t(id), fourcc, 0});
    return int(m_eventStreams.size()) - 1;
}

void CFFCaptureExternalMuxer::SetStreamTypes(const int32_t* indices, const VAVScreenRecordingStreamType* types,
                                             int32_t count)
{
    m_streams.clear();
    for (int32_t i = 0; indices && types && i < count && i < int32_t(Cptf::kMaxStreams); ++i) {
        m_streams.push_back({uint32_t(indices[i]), uint32_t(types[i])});
    }
}

int CFFCaptureExternalMuxer::Start()
{
    if (m_file || m_utf8Path.empty()) {
        return 0;
    }
    // Never through a name that is taken: an existing file or a planted link stays as it was.
    m_file = m_side.Create(m_utf8Path);
    if (!m_file) {
        QVLogEx(L"[CFFCaptureExternalMuxer]Side file cannot be created (%d); events are not kept", errno);
        return 0;
    }
    m_writeFailed = false;
    m_index.clear();
    // Raised before the thread starts, so packets may arrive before it first runs; they wait in
    // the queue until the header is written.
    m_accepting.store(true);
    if (!BaseThread::Start()) {
        m_accepting.store(false);
        std::fclose(m_file);
        m_file = nullptr;
        m_side.Remove();
        return 0;
    }
    return 1;
}

void CFFCaptureExternalMuxer::WriteFrame(const MEDIA_FRAME* frame, int32_t id)
{
    if (!frame || !m_accepting.load()) {
        return;
    }
    Packet packet;
    packet.streamId = id;
    packet.pts = frame->pts;
    if (frame->encoded.data && frame->encoded.size > 0) {
        packet.data.assign(frame->encoded.data, frame->encoded.data + frame->encoded.size);
    }
    {
        CSingleLock lock(&m_queueMutex);
        // Checked again under the lock: Stop's last drain takes the lock after clearing the flag,
        // so a packet is either written or never queued.
        if (!m_accepting.load()) {
            return;
        }
        m_queue.push_back(std::move(packet));
    }
    m_wakeEvent.set();
}

int CFFCaptureExternalMuxer::Stop()
{
    if (!m_file) {
        return E_FAIL;
    }
    // The thread must have ended before this one drains the queue and closes the file, since both
    // use m_file without a lock. The wake event cuts short an idle wait of up to 30 ms.
    Abort();
    m_wakeEvent.set();
    Wait(INFINITE);
    m_accepting.store(false);
    // Packets queued while the thread was on its way out.
    WriteQueued();
    const bool complete = FinishBlock();
    // FinishBlock has closed the file; the null handle makes a second Stop answer E_FAIL and lets
    // Start run again.
    m_file = nullptr;
    return complete ? S_OK : E_FAIL;
}

// After the first failure nothing more is written, so callers may issue several writes and test
// the result once at the end. A size of zero succeeds, which lets an event without data keep its
// index record.
bool CFFCaptureExternalMuxer::WriteBytes(const void* data, std::size_t size)
{
    if (m_writeFailed) {
        return false;
    }
    if (size && std::fwrite(data, 1, size, m_file) != size) {
        QVLogEx(L"[CFFCaptureExternalMuxer]Writing the side file failed (%d)", errno);
        m_writeFailed = true;
    }
    return !m_writeFailed;
}

bool CFFCaptureExternalMuxer::WriteHeader()
{
    uint8_t word[8];
    WriteBytes(Cptf::kMagic, sizeof Cptf::kMagic);
    Cptf::PutLE32(word, uint32_t(m_eventStreams.size()));
    WriteBytes(word, 4);
    for (const Cptf::EventStreamEntry& entry : m_eventStreams) {
        uint8_t bytes[Cptf::kEventStreamEntrySize];
        Cptf::EncodeEventStreamEntry(entry, bytes);
        WriteBytes(bytes, sizeof bytes);
    }
    Cptf::PutLE32(word, uint32_t(m_streams.size()));
    WriteBytes(word, 4);
    for (const Cptf::StreamEntry& entry : m_streams) {
        uint8_t bytes[Cptf::kStreamEntrySize];
        Cptf::EncodeStreamEntry(entry, bytes);
        WriteBytes(bytes, sizeof bytes);
    }
    // Index offset and packet count, patched when the block is completed.
    std::memset(word, 0, sizeof word);
    WriteBytes(word, 8);
    WriteBytes(word, 4);
    // Offsets count from the start of the file, so the first packet lies right after the header.
    // With packets of 40 and 24 bytes, the records hold HeaderSize and HeaderSize + 40, and the
    // index begins at HeaderSize + 64.
    m_position = Cptf::HeaderSize(m_eventStreams.size(), m_streams.size());
    return !m_writeFailed;
}

bool CFFCaptureExternalMuxer::WriteQueued()
{
    for (;;) {
        Packet packet;
        {
            CSingleLock lock(&m_queueMutex);
            if (m_queue.empty()) {
                return !m_writeFailed;
            }
            packet = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The queue is still emptied after a failed write, so it does not keep growing while
        // events arrive.
        if (m_writeFailed) {
            continue;
        }
        const Cptf::IndexRecord record{uint32_t(packet.streamId),    0, m_position, packet.pts,
                                       uint32_t(packet.data.size()), 0};
        if (WriteBytes(packet.data.data(), packet.data.size())) {
            m_index.push_back(record);
            m_position += packet.data.size();
        }
    }
}

bool CFFCaptureExternalMuxer::FinishBlock()
{
    const uint64_t indexOffset = m_position;
    for (const Cptf::IndexRecord& record : m_index) {
        uint8_t bytes[Cptf::kIndexRecordSize];
        Cptf::EncodeIndexRecord(record, bytes);
        WriteBytes(bytes, sizeof bytes);
    }
    // These 12 bytes replace the zeros left by WriteHeader: 8 for the index offset, then 4 for the
    // packet count. They go in last, after the index they point to.
    uint8_t patch[12];
    Cptf::PutLE64(patch, indexOffset);
    Cptf::PutLE32(patch + 8, uint32_t(m_index.size()));
    if (!m_writeFailed &&
        (std::fflush(m_file) != 0 ||
         std::fseek(m_file, long(Cptf::IndexOffsetPosition(m_eventStreams.size(), m_streams.size())), SEEK_SET) != 0)) {
        m_writeFailed = true;
    }
    WriteBytes(patch, sizeof patch);
    // Buffered bytes may fail to reach the disk only here, so the close counts as a write.
    if (std::fclose(m_file) != 0) {
        m_writeFailed = true;
    }
    if (m_writeFailed) {
        QVLogEx(L"[CFFCaptureExternalMuxer]The side file is incomplete; its events are lost");
    }
    return !m_writeFailed;
}

int CFFCaptureExternalMuxer::svc()
{
    WriteHeader();
    while (StopEvent()->Wait(0) != S_OK) {
        WriteQueued();
        m_wakeEvent.wait(kIdleWaitMs);
    }
    // The end of the recording is kept: whatever arrived before Stop is written.
    WriteQueued();
    return 0;
}
