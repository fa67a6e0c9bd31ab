/*
 * Runs one conversion on its own thread and brings its reports back to the GUI thread. The thread,
 * the posted reports and the runner share one Shared object, so a late report still finds valid
 * memory after the runner is gone. The end can arrive by two ways, the posted report or
 * waitForFinished(), and the `reported` flag lets only the first of them through.
 */
#include "Velmora/ConvertThreadRunner.h"

#include "Platform/MainQueue.h"
#include "Velmora/ConvertJobPaths.h"
#include "Velmora/TranscodeControl.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct ConvertThreadRunner::Shared {
    Callbacks callbacks;
    TranscodeControl control;
    bool reported = false; // GUI thread only: `finished` was called, nothing more is delivered
    bool alive = true;     // GUI thread only: the runner still exists
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false; // under mutex: the pipeline has returned
    TranscodePipeline::Result result = TranscodePipeline::Result::Failed;
    QString error;

    // Runs `report` on the GUI thread unless the run was finished or the runner went meanwhile.
    static void post(const std::shared_ptr<Shared>& shared, std::function<void(Shared&)> report)
    {
        // The flags are tested when the report runs, not when it is posted, since the run may
        // finish or the runner go while it waits in the queue.
        MainQueue::async([shared, report = std::move(report)] {
            if (shared->alive && !shared->reported) {
                report(*shared);
            }
        });
    }

    void deliverFinished()
    {
        if (reported) {
            return;
        }
        // Set before the callback, so a call to waitForFinished() from inside it returns at once
        // and `finished` is not called twice.
        reported = true;
        TranscodePipeline::Result outcome;
        QString why;
        {
            std::lock_guard lock(mutex);
            outcome = result;
            why = error;
        }
        if (callbacks.finished) {
            callbacks.finished(outcome, why);
        }
    }
};

ConvertThreadRunner::ConvertThreadRunner(Callbacks callbacks) : m_shared(std::make_shared<Shared>())
{
    m_shared->callbacks = std::move(callbacks);
}

ConvertThreadRunner::~ConvertThreadRunner()
{
    // Cleared first, so reports already queued, and the last one the thread posts while it is
    // being joined, reach nobody. The join blocks until the pipeline has returned.
    m_shared->alive = false;
    m_shared->control.cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// Once per runner: assigning to a std::thread that is still joinable ends the program. The job is
// copied into the thread, so the caller's may go.
void ConvertThreadRunner::start(const ConvertJob& job)
{
    std::shared_ptr<Shared> shared = m_shared;
    m_thread = std::thread([shared, job] {
        // Reported as the worker process reports it: every change of the encoder's kind is a
        // converting report carrying it.
        bool accelerated = false;
        const auto converting = [&shared, &accelerated] {
            // The flag is copied because the report runs later, when the thread's local variable
            // may have changed or be gone.
            Shared::post(shared, [on = accelerated](Shared& s) {
                if (s.callbacks.converting) {
                    s.callbacks.converting(on);
                }
            });
        };
        TranscodePipeline::Callbacks callbacks;
        callbacks.converting = converting;
        callbacks.accelerated = [&accelerated, &converting](bool on) {
            accelerated = on;
            converting();
        };
        callbacks.progress = [shared](double done, double total) {
            Shared::post(shared, [done, total](Shared& s) {
                if (s.callbacks.progress) {
                    s.callbacks.progress(done, total);
                }
            });
        };
        callbacks.fileDone = [shared](int index) {
            Shared::post(shared, [index](Shared& s) {
                if (s.callbacks.fileDone) {
                    s.callbacks.fileDone(index);
                }
            });
        };
        callbacks.cutShort = [shared](int index, double at) {
            Shared::post(shared, [index, at](Shared& s) {
                if (s.callbacks.cutShort) {
                    s.callbacks.cutShort(index, at);
                }
            });
        };
        QString error;
        TranscodePipeline::Result result = TranscodePipeline::run(job, shared->control, callbacks, &error);
        // Placing the file is part of the run: when the move fails, the run counts as failed, with
        // the reason in `error`.
        if (result == TranscodePipeline::Result::Succeeded && !ConvertJobPaths::placeOutput(job, &error)) {
            result = TranscodePipeline::Result::Failed;
        }
        {
            // Result and error are stored together with `done`, so whoever sees `done` under the
            // mutex reads the final values.
            std::lock_guard lock(shared->mutex);
            shared->result = result;
            shared->error = error;
            shared->done = true;
        }
        shared->ended.notify_all();
        Shared::post(shared, [](Shared& s) { s.deliverFinished(); });
    });
}

void ConvertThreadRunner::pause()
{
    m_shared->control.setPaused(true);
}

void ConvertThreadRunner::resume()
{
    m_shared->control.setPaused(false);
}

void ConvertThreadRunner::cancel()
{
    m_shared->control.cancel();
}

bool ConvertThreadRunner::waitForFinished(int timeoutMs)
{
    if (m_shared->reported) {
        return true;
    }
    cancel();
    {
        std::unique_lock lock(m_shared->mutex);
        // The pipeline stops at its next packet; one stuck longer is left to finish on its own.
        if (!m_shared->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_shared->done; })) {
            return false;
        }
    }
    // The thread is past its pipeline by now and has at most its last report to post, which
    // `reported` then turns into nothing.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_shared->deliverFinished();
    return true;
}

bool ConvertThreadRunner::isFinished() const
{
    return m_shared->reported;
}
