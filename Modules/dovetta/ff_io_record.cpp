#include "ff_io_record.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace dovetta {

namespace {

constexpr int kReadBufferSize = 0x8000;

// Reads from the handle's position; FFmpeg wants AVERROR_EOF rather than 0 at the end.
int ff_io_read(void* opaque, uint8_t* buffer, int length)
{
    auto* record = static_cast<ff_io_record*>(opaque);
    if (length <= 0) {
        return 0;
    }
    const std::size_t count = std::fread(buffer, 1, static_cast<std::size_t>(length), record->file);
    if (count == 0) {
        return std::ferror(record->file) ? AVERROR(EIO) : AVERROR_EOF;
    }
    return static_cast<int>(count);
}

// Positions are relative to the record's start offset; the size query answers the whole file's.
int64_t ff_io_seek(void* opaque, int64_t position, int whence)
{
    auto* record = static_cast<ff_io_record*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        return record->size;
    }
    if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    const int64_t target = position + record->startOffset;
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    if (fseeko(record->file, static_cast<off_t>(target), SEEK_SET) != 0) {
        return AVERROR(errno);
    }
    return target;
}

} // namespace

void ReadContextDeleter::operator()(AVIOContext* context) const
{
    if (context) {
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
}

ReadContext makeReadContext(ff_io_record& record)
{
    // 16 spare bytes beyond the buffer, as readers may look a few bytes past what they were given.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferSize + 16));
    if (!buffer) {
        return nullptr;
    }
    AVIOContext* context = avio_alloc_context(buffer, kReadBufferSize, 0, &record, ff_io_read, nullptr, ff_io_seek);
    if (!context) {
        av_free(buffer);
        return nullptr;
    }
    return ReadContext(context);
}

} // namespace dovetta
