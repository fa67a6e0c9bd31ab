#pragma once

#include "Velmora/ConvertRunner.h"

#include <memory>
#include <thread>

class TranscodeControl;

// Runs the pipeline on a thread of its own, in this process. The pipeline's reports are posted to
// the GUI thread through MainQueue; those still queued when the run is finished (or the runner
// gone) are dropped.
class ConvertThreadRunner : public ConvertRunner {
public:
    explicit ConvertThreadRunner(Callbacks callbacks);
    ~ConvertThreadRunner() override; // cancels and joins a running pipeline
    ConvertThreadRunner(const ConvertThreadRunner&) = delete;
    ConvertThreadRunner& operator=(const ConvertThreadRunner&) = delete;

    void start(const ConvertJob& job) override;
    void pause() override;
    void resume() override;
    void cancel() override;
    bool waitForFinished(int timeoutMs) override;
    bool isFinished() const override;

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared; // also held by the thread and by posted reports
    std::thread m_thread;
};
