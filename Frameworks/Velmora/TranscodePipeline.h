#pragma once

#include "Velmora/ConvertJob.h"

#include <QString>

#include <functional>

class TranscodeControl;

// Decodes the job's source, encodes it with the record's codecs, size and rates and muxes it into
// the record's container. Runs on a worker thread. The output is written to a hidden temporary
// file beside `outputFile` and renamed into place only after a clean trailer, so a failed or
// cancelled run leaves neither a partial output nor the temporary file, and an existing output
// stays untouched until then.
class TranscodePipeline {
public:
    enum class Result { Succeeded, Failed, Cancelled };

    struct Callbacks {
        std::function<void()> converting; // encoding has begun
        std::function<void(double done, double total)>
            progress;                            // seconds of output written (of the current source when merging)
        std::function<void(int index)> fileDone; // source `index` of the job is fully written
        std::function<void(bool accelerated)> accelerated; // the video encoder in use is hardware
    };

    static Result run(const ConvertJob& job, TranscodeControl& control, const Callbacks& callbacks, QString* error);
};
