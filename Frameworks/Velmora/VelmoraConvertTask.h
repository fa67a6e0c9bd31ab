#pragma once

#include "Velmora/ConvertJob.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/TranscodePipeline.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TranscodeControl;
class WorkerProcess;

// The engine's conversion task: runs the pipeline in a worker process of its own (`useProcess`) or
// on a worker thread, and reports to its delegates on the GUI thread. Controls are called on the
// GUI thread; the getters on any thread. The item is read once, at `start`. The pipeline writes a
// hidden temporary file beside the output; the task renames it into place only after success and
// removes it otherwise, so the output never holds a partial file.
class VelmoraConvertTask : public IM_ConvertTask, public std::enable_shared_from_this<VelmoraConvertTask> {
public:
    VelmoraConvertTask(std::shared_ptr<IM_MediaItem> item, const QString& outputFile, bool useProcess = true);
    ~VelmoraConvertTask() override;

    ConvertTaskState state() const override { return ConvertTaskState(m_state.load()); }
    int32_t progressPercent() const override { return m_percent.load(); }
    uint64_t tmRemain() const override { return m_remain.load(); }
    QString outputFile() const override { return m_outputFile; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    QString errorText() const override;

    void start() override;
    void pause() override;
    void resume() override;
    void cancel() override;
    // Waits (at most about five seconds) for the worker to stop, so the state is final on return.
    void syncCancel() override;

private:
    enum class Message { Start, Progress, WillPause, FinishOneFile, End, Canceled };

    void post(Message message);
    void deliver(Message message);
    void work(ConvertJob job);
    void startProcess(const ConvertJob& job);
    // Puts the output in place or removes the temporary file, then ends the task.
    void complete(TranscodePipeline::Result result, QString error, const QString& temporaryFile);
    void finish(ConvertTaskState state, const QString& error);
    void onConverting();
    void onProgress(double done, double total);

    std::shared_ptr<IM_MediaItem> m_item;
    const QString m_outputFile;
    std::atomic<int32_t> m_state{ConvertTaskStateNotStarted};
    std::atomic<int32_t> m_percent{0};
    std::atomic<uint64_t> m_remain{0};
    std::atomic<bool> m_started{false}; // the worker was launched
    std::atomic<bool> m_counted{false}; // its encoder threads are counted as busy
    int32_t m_heldThreads = 0;          // set before m_counted
    std::unique_ptr<TranscodeControl> m_control;
    const bool m_useProcess;
    std::thread m_worker;
    std::unique_ptr<WorkerProcess> m_process;          // GUI thread only
    QString m_temporaryFile;                           // set at start
    QString m_temporaryFolder;                         // the job's private folder, while a worker process runs
    std::shared_ptr<VelmoraConvertTask> m_runningSelf; // held while a worker process runs
    bool m_endDelivered = false;                       // GUI thread only
    std::mutex m_runMutex;
    std::condition_variable m_runEnded;
    bool m_runDone = false; // the worker thread has finished its run
    mutable QMutex m_errorMutex;
    QString m_error;
    QElapsedTimer m_clock; // started before the worker, read-only afterwards
    std::atomic<qint64> m_pausedMs{0};
    std::atomic<qint64> m_pauseBegan{-1};
    // The worker thread, or the GUI thread when a worker process runs.
    double m_speed = 0.0; // seconds of output per active second, smoothed
    qint64 m_lastReportMs = -1000;
};
