#pragma once

#include "Velmora/ConvertJob.h"
#include "Velmora/TranscodePipeline.h"

#include <QString>

#include <functional>

// One run of a conversion job, however it is carried out (a worker process, a thread). Made, used
// and destroyed on the GUI thread; every callback arrives there, and none after `finished`.
class ConvertRunner {
public:
    struct Callbacks {
        std::function<void(bool accelerated)> converting; // encoding has begun
        std::function<void(double done, double total)> progress;
        std::function<void(int index)> fileDone;
        std::function<void(int index, double dataEnd)> cutShort; // as TranscodePipeline's
        // Exactly once per start; the work has stopped by then. After success the output is in
        // place already: the runner's thread or process renamed it as soon as the run ended.
        std::function<void(TranscodePipeline::Result result, const QString& error)> finished;
    };

    virtual ~ConvertRunner() = default; // a run still going is stopped, without callbacks

    // A run that cannot begin is reported through `finished` from the event loop, never from
    // inside this call.
    virtual void start(const ConvertJob& job) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void cancel() = 0;
    // Blocks until the work has stopped and `finished` has been called, cancelling as `cancel`
    // does, for at most `timeoutMs`. True when it has.
    virtual bool waitForFinished(int timeoutMs) = 0;
    virtual bool isFinished() const = 0;
};
