#pragma once

#include "Velmora/ConvertJob.h"
#include "Velmora/ConvertRunner.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/TranscodePipeline.h"

#include <QElapsedTimer>
#include <QMutex>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// The engine's conversion task: runs the pipeline through a runner, in a worker process of its own
// (`useProcess`) or on a thread, and reports to its delegates on the GUI thread. The task lives on
// the GUI thread: controls are called there and every runner callback arrives there; the getters
// may be called on any thread and read one snapshot. The item is read once, at `start`. The pipeline
// writes a hidden temporary file beside the output; the task renames it into place only after
// success and removes it otherwise, so the output never holds a partial file.
class VelmoraConvertTask : public IM_ConvertTask, public std::enable_shared_from_this<VelmoraConvertTask> {
public:
    VelmoraConvertTask(std::shared_ptr<IM_MediaItem> item, const QString& outputFile, bool useProcess = true);
    ~VelmoraConvertTask() override;

    ConvertTaskState state() const override { return snapshot().state; }
    int32_t progressPercent() const override { return snapshot().percent; }
    uint64_t tmRemain() const override { return snapshot().remain; }
    QString outputFile() const override { return m_outputFile; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    QString errorText() const override;

    void start() override;
    void pause() override;
    void resume() override;
    void cancel() override;
    // Waits (at most about five seconds) for the run to stop, so the state is final on return.
    void syncCancel() override;

private:
    enum class Message { Start, Progress, WillPause, FinishOneFile, End, Canceled };

    // State, percent and seconds remaining, read together.
    struct Snapshot {
        ConvertTaskState state = ConvertTaskStateNotStarted;
        int32_t percent = 0;
        uint64_t remain = 0;
    };
    Snapshot snapshot() const;
    void store(const Snapshot& snapshot);
    // The one place the state changes: only the table's transitions are taken; false (and a log
    // line) for any other.
    bool transition(ConvertTaskState to);
    void setProgress(int32_t percent, uint64_t remain);

    void post(Message message);
    void deliver(Message message);
    void startRunner(const ConvertJob& job);
    // Puts the output in place or removes the temporary file, then ends the task.
    void complete(TranscodePipeline::Result result, QString error, const QString& temporaryFile);
    void finish(ConvertTaskState state, const QString& error);
    void onConverting();
    void onProgress(double done, double total);

    std::shared_ptr<IM_MediaItem> m_item;
    const QString m_outputFile;
    const bool m_useProcess;
    std::atomic<uint64_t> m_snapshot{0}; // state in bits 56-63, percent in 48-55, seconds below
    // The rest belongs to the GUI thread.
    bool m_started = false; // a runner was launched
    bool m_counted = false; // its encoder threads are counted as busy
    int32_t m_heldThreads = 0;
    std::unique_ptr<ConvertRunner> m_runner;
    QString m_temporaryFile;                           // set at start
    QString m_temporaryFolder;                         // the job's private folder, while a runner runs
    std::shared_ptr<VelmoraConvertTask> m_runningSelf; // held while a runner runs
    bool m_endDelivered = false;
    QElapsedTimer m_clock; // started with the runner
    qint64 m_pausedMs = 0;
    qint64 m_pauseBegan = -1;
    double m_speed = 0.0; // seconds of output per active second, smoothed
    qint64 m_lastReportMs = -1000;
    mutable QMutex m_errorMutex;
    QString m_error;
    // Wakes a syncCancel waiting off the GUI thread once the state is final.
    std::mutex m_finalMutex;
    std::condition_variable m_final;
};
