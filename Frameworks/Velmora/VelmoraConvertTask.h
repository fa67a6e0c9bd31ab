#pragma once

#include "Velmora/ConvertJob.h"
#include "Velmora/IM_ConvertTask.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <thread>

class TranscodeControl;

// The engine's conversion task: runs the pipeline on a worker thread of its own and reports to its
// delegates on the GUI thread. Controls are called on the GUI thread; the getters on any thread.
// The item is read once, at `start`.
class VelmoraConvertTask : public IM_ConvertTask, public std::enable_shared_from_this<VelmoraConvertTask> {
public:
    VelmoraConvertTask(std::shared_ptr<IM_MediaItem> item, const QString& outputFile);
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
    // Waits for the worker (it stops at its next packet), so the state is final on return.
    void syncCancel() override;

private:
    enum class Message { Start, Progress, WillPause, End, Canceled };

    void post(Message message);
    void deliver(Message message);
    void work(ConvertJob job);
    void finish(ConvertTaskState state, const QString& error);
    void onProgress(double done, double total);

    std::shared_ptr<IM_MediaItem> m_item;
    const QString m_outputFile;
    std::atomic<int32_t> m_state{ConvertTaskStateNotStarted};
    std::atomic<int32_t> m_percent{0};
    std::atomic<uint64_t> m_remain{0};
    std::atomic<bool> m_started{false}; // the worker was launched
    std::unique_ptr<TranscodeControl> m_control;
    std::thread m_worker;
    mutable QMutex m_errorMutex;
    QString m_error;
    QElapsedTimer m_clock; // started before the worker, read-only afterwards
    std::atomic<qint64> m_pausedMs{0};
    std::atomic<qint64> m_pauseBegan{-1};
    // Worker thread only.
    double m_speed = 0.0; // seconds of output per active second, smoothed
    qint64 m_lastReportMs = -1000;
};
