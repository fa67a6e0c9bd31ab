#pragma once

#include "Velmora/ConvertJob.h"

#include <QString>

#include <functional>

class TranscodeControl;

// Runs a whole job on the calling (worker) thread: each source in order, each of its sections in
// list order through its own filter graph, into encoders and an output made once per job from the
// job's names and record. Writes only `temporaryFile` (and exported subtitles beside the output,
// through temporary names moved into place at the end of a complete run); renaming the temporary
// file over `outputFile` is the caller's, after success. A failed or cancelled run removes what
// it wrote. Cancel is seen at every packet and inside blocking reads; pause waits between packets.
class TranscodePipeline {
public:
    enum class Result { Succeeded, Failed, Cancelled };

    struct Callbacks {
        std::function<void()> converting; // encoding has begun
        std::function<void(double done, double total)>
            progress;                            // seconds of output written (of the current source when merging)
        std::function<void(int index)> fileDone; // source `index` of the job is fully written
        std::function<void(bool accelerated)> accelerated; // the video encoder in use is hardware
        // The data of source `index` ends at `dataEnd` (seconds of the source), well before the
        // length its file claims: the run goes on and ends there.
        std::function<void(int index, double dataEnd)> cutShort;
    };

    static Result run(const ConvertJob& job, TranscodeControl& control, const Callbacks& callbacks, QString* error);
};
