/*
 * Gives libavformat a write-only I/O context whose callbacks work on an open descriptor. The muxer
 * fills the buffer, `writePacket` and `seek` act on the file, and the first write error stays in
 * `m_error` until `close` reports it.
 */
#include "Questrel/DescriptorOutput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As much as the file protocol hands the kernel at once, so muxers see the sizes they would there.
constexpr int kBufferSize = 256 * 1024;

} // namespace

DescriptorOutput::DescriptorOutput(int fd) : m_fd(fd)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    m_context = buffer ? avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &writePacket, &seek) : nullptr;
    if (!m_context) {
        // The context did not take the buffer over, so it is freed here; av_free accepts null.
        av_free(buffer);
    }
}

DescriptorOutput::~DescriptorOutput()
{
    // The result is lost here; a caller who needs it calls `close` first.
    close();
}

int DescriptorOutput::close()
{
    if (!m_context) {
        return m_error;
    }
    // The flush can still fail in `writePacket`, so the error is read after it and before the
    // context goes.
    avio_flush(m_context);
    if (m_error == 0 && m_context->error < 0) {
        m_error = m_context->error;
    }
    av_freep(&m_context->buffer);
    avio_context_free(&m_context);
    return m_error;
}

int DescriptorOutput::writePacket(void* opaque, uint8_t* data, int size)
{
    auto* self = static_cast<DescriptorOutput*>(opaque);
    // After one failure nothing more is written, so no later data lands behind a gap.
    if (self->m_error != 0) {
        return self->m_error;
    }
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            self->m_error = n < 0 ? AVERROR(errno) : AVERROR(EIO);
            return self->m_error;
        }
        done += int(n);
    }
    return size;
}

int64_t DescriptorOutput::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<DescriptorOutput*>(opaque);
    // A size query, answered without moving the file position.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) {
        struct stat info = {};
        return ::fstat(self->m_fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(self->m_fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}
