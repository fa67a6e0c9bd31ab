/*
 * Gives libavformat an AVIOContext whose output reaches a newly created file either through a
 * queue and a writer thread or, in Direct mode, through DescriptorOutput. In Queued mode the
 * muxer's thread copies each buffer into a chunk stamped with its offset, and run() takes the
 * chunks in order and writes them with pwrite. The mutex guards the queue, spare buffers, byte
 * count, closing flag and error, while position and size belong to the muxer's thread alone.
 * open() must succeed before context() is used, and close() drains the queue and joins the thread.
 */
#include "Velmora/TranscodeWriteBehind.h"

#include "Platform/PlacedFile.h"
#include "Questrel/DescriptorOutput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// As much as the file protocol hands the kernel at once.
constexpr int kBufferSize = 256 * 1024;
// Enough to ride out a slow spell of the disk without holding much memory. A muxer that filled the
// queue waits until half of it is written, so the two threads do not wake each other per buffer.
constexpr size_t kMaxQueuedBytes = 32u * 1024 * 1024;
constexpr size_t kResumeBytes = kMaxQueuedBytes / 2;
// With full buffers 32 MiB / 256 KiB = 128 chunks fill the queue, so up to 129 written buffers are
// kept for reuse.
constexpr size_t kMaxSpare = kMaxQueuedBytes / kBufferSize + 1;

} // namespace

TranscodeWriteBehind::TranscodeWriteBehind(Mode mode) : m_mode(mode) {}

TranscodeWriteBehind::~TranscodeWriteBehind()
{
    close();
}

// Null before open() and again after close(), which frees the context, so the muxer must be
// finished with it by then.
AVIOContext* TranscodeWriteBehind::context() const
{
    return m_direct ? m_direct->context() : m_context;
}

int TranscodeWriteBehind::open(const QString& path)
{
    m_fd = PlacedFile::createExclusive(path, O_WRONLY);
    if (m_fd < 0) {
        return AVERROR(errno);
    }
    if (m_mode == Mode::Direct) {
        m_direct = std::make_unique<DescriptorOutput>(m_fd);
        if (!m_direct->context()) {
            close(true);
            return AVERROR(ENOMEM);
        }
        return 0;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    m_context = buffer ? avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &writePacket, &seek) : nullptr;
    if (!m_context) {
        // No context took ownership of the buffer, so it is freed here; av_free accepts null when
        // the buffer itself was what failed.
        av_free(buffer);
        ::close(m_fd);
        m_fd = -1;
        return AVERROR(ENOMEM);
    }
    // Started last, so the failure paths above have no thread to join.
    m_writer = std::thread([this] { run(); });
    return 0;
}

int TranscodeWriteBehind::close(bool discard)
{
    // A second close, such as the destructor's after an explicit one, finds -1 and does nothing.
    if (m_fd < 0) {
        return 0;
    }
    if (m_direct) {
        int result = m_direct->close();
        m_direct.reset();
        if (::close(m_fd) != 0 && result == 0) {
            result = AVERROR(errno);
        }
        m_fd = -1;
        return result;
    }
    // The flush passes the last partial buffer through queue(), so it has to come before m_closing
    // is set and the writer is allowed to leave.
    if (m_context && !discard) {
        avio_flush(m_context);
    }
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        if (discard) { // the file is removed: what is still queued need not reach the disk
            for (const Chunk& chunk : m_queue) {
                // Only chunks still in the queue are subtracted; one the writer has already taken
                // is subtracted by run() itself.
                m_queuedBytes -= chunk.data.size();
            }
            m_queue.clear();
        }
    }
    m_wake.notify_one();
    m_writer.join();
    // The writer has been joined, so m_error can be read without the lock.
    int result = m_error;
    if (::close(m_fd) != 0 && result == 0) {
        result = AVERROR(errno);
    }
    m_fd = -1;
    if (m_context) {
        // avio_context_free leaves the buffer alone, and libavformat may have replaced the one
        // given in open(), so it is freed through the context's pointer.
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
    return result;
}

int TranscodeWriteBehind::writePacket(void* opaque, uint8_t* data, int size)
{
    return static_cast<TranscodeWriteBehind*>(opaque)->queue(data, size);
}

int TranscodeWriteBehind::queue(const uint8_t* data, int size)
{
    std::unique_lock lock(m_mutex);
    // Tested before the new bytes are added, so the queue may pass 32 MiB by one buffer; the wait
    // then lasts until it is down to 16 MiB or a write has failed.
    if (m_queuedBytes >= kMaxQueuedBytes) {
        m_room.wait(lock, [this] { return m_queuedBytes <= kResumeBytes || m_error != 0; });
    }
    if (m_error != 0) {
        return m_error;
    }
    Chunk chunk;
    if (!m_spare.empty()) {
        chunk.data = std::move(m_spare.back());
        m_spare.pop_back();
    }
    // The copy runs unlocked so the writer is not held up; it is needed because the muxer refills
    // its buffer after this returns.
    lock.unlock();
    try {
        chunk.data.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return AVERROR(ENOMEM); // out through C code, which an exception must not cross
    }
    // The offset is fixed now because a seek may move m_position before the writer gets here.
    // After a seek back to 40, an 8-byte write is queued at 40, leaves the position at 48 and does
    // not shrink m_size.
    chunk.offset = m_position;
    m_position += size;
    m_size = std::max(m_size, m_position);
    lock.lock();
    m_queuedBytes += size_t(size);
    m_queue.push_back(std::move(chunk));
    lock.unlock();
    m_wake.notify_one();
    return size;
}

int64_t TranscodeWriteBehind::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<TranscodeWriteBehind*>(opaque);
    int64_t target = 0;
    // AVSEEK_FORCE is a flag that may be combined with whence, so it is masked off before the
    // comparison. AVSEEK_SIZE only asks for the size and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return self->m_size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = self->m_position + offset;
        break;
    case SEEK_END:
        target = self->m_size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    self->m_position = target;
    return target;
}

void TranscodeWriteBehind::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_closing; });
        // Closing alone does not end the thread: chunks still queued are written first.
        if (m_queue.empty()) {
            return; // closing, and everything is written
        }
        Chunk chunk = std::move(m_queue.front());
        m_queue.pop_front();
        // After a failure the remaining chunks are taken off the queue without being written, so
        // the byte count still falls.
        const bool failed = m_error != 0;
        lock.unlock();
        int error = 0;
        size_t done = 0;
        while (!failed && done < chunk.data.size()) {
            // pwrite may write only part: if 200000 of 262144 bytes went out, the next turn writes
            // the other 62144 at offset + 200000.
            const ssize_t n =
                ::pwrite(m_fd, chunk.data.data() + done, chunk.data.size() - done, off_t(chunk.offset + int64_t(done)));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A return of 0 makes no progress and would loop forever, so it counts as an I/O
            // error.
            if (n <= 0) {
                error = n < 0 ? AVERROR(errno) : AVERROR(EIO);
                break;
            }
            done += size_t(n);
        }
        lock.lock();
        if (error != 0 && m_error == 0) {
            m_error = error; // the muxer hears of it at its next write, and the close reports it
        }
        // Subtracted only after the write, so the chunk in hand still counts towards the limit.
        m_queuedBytes -= chunk.data.size();
        if (m_spare.size() < kMaxSpare) {
            m_spare.push_back(std::move(chunk.data));
        }
        if (m_queuedBytes <= kResumeBytes || m_error != 0) {
            m_room.notify_one();
        }
    }
}
