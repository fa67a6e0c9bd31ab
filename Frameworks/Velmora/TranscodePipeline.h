#pragma once

#include "Velmora/ConvertJob.h"

#include <QString>

#include <functional>

class TranscodeControl;

// Decodes the job's source, encodes it with the record's codecs, size and rates and muxes it into
// the record's container. Runs on a worker thread. The output is written to `temporaryFile`, which
// a failed or cancelled run removes and a successful one leaves for the task to rename into place.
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
