#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavformat/avio.h>
}

namespace dovetta {

// What the custom read context of an input works on. The handle and the record belong to the
// caller and must outlive the read context; FFmpeg sees the file as beginning at startOffset.
struct ff_io_record {
    FILE* file = nullptr;
    int64_t size = 0;        // the whole source's size in bytes, from the file system
    int64_t startOffset = 0; // 0, or the offset of the first usable SPS
};

// Frees a custom read context and its (possibly reallocated) buffer; the record and its handle
// are left alone.
struct ReadContextDeleter {
    void operator()(AVIOContext* context) const;
};
using ReadContext = std::unique_ptr<AVIOContext, ReadContextDeleter>;

// A read-only context over the record with a 0x8000-byte buffer; null when allocation fails.
ReadContext makeReadContext(ff_io_record& record);

} // namespace dovetta
