#pragma once

#include "Velmora/TranscodeWriteBehind.h"

#include <QString>

#include <memory>

struct AVFormatContext;

// One file the pipeline writes (the output, an exported subtitle track): its format context, the
// write-behind that owns the context's I/O when set, and the file's name once it was created.
// Closed with its context and removed at destruction unless `keep` was set. Used on the pipeline's
// thread only.
struct TranscodeOutput {
    AVFormatContext* context = nullptr;
    std::unique_ptr<TranscodeWriteBehind> writer; // owns context->pb when set
    QString path;                                 // set once the file was created
    bool keep = false;

    TranscodeOutput() = default;
    TranscodeOutput(const TranscodeOutput&) = delete;
    TranscodeOutput& operator=(const TranscodeOutput&) = delete;
    ~TranscodeOutput();

    // Writes the trailer, then flushes and closes the I/O: the first error (a libav code), or 0.
    // The file stays until `keep` is set.
    int finish();
};
