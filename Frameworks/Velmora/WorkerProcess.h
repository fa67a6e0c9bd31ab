#pragma once

#include "Velmora/ConvertJob.h"
#include "Velmora/ConvertRunner.h"
#include "Velmora/TranscodePipeline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;
class QTimer;

// The parent side of one worker process: starts the worker on a job, follows its protocol lines
// and steers it. Made, used and destroyed on the GUI thread; every callback arrives there. A worker
// that crashes, exits without its end line, breaks the protocol, cannot be started or goes silent
// for a minute while working ends the run as failed with `kUnexpectedStop`; its last log lines go
// to the log.
class WorkerProcess : public ConvertRunner {
public:
    using Callbacks = ConvertRunner::Callbacks; // `finished` comes once the worker has exited

    static const QString kUnexpectedStop;
    static constexpr int kSilenceLimitMs = 60000;
    // How long a working worker may stay silent, for workers started from now on; 0 restores
    // kSilenceLimitMs. Tests shorten it.
    static void setSilenceLimitMs(int limitMs);
    static constexpr int kTerminateAfterMs = 3000; // after a cancel
    static constexpr int kKillAfterMs = 5000;

    explicit WorkerProcess(Callbacks callbacks);
    ~WorkerProcess() override; // a worker still running is killed, without callbacks
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // The worker executable: $VELMORA_WORKER, else beside the application, else in the bin folder
    // beside the application's folder, else the installed one. Empty when none is found.
    static QString workerPath();

    // Starts the worker on `job`. A worker that cannot be started is reported through `finished`
    // from the event loop, never from inside this call.
    void start(const ConvertJob& job) override;
    void pause() override;
    void resume() override;
    // Asks the worker to stop; SIGTERM after kTerminateAfterMs, SIGKILL after kKillAfterMs.
    void cancel() override;
    // Blocks until the worker has exited and `finished` has been called, escalating as a cancel
    // does within `timeoutMs`. True when it has.
    bool waitForFinished(int timeoutMs) override;
    bool isFinished() const override { return m_reported; }

private:
    void write(const QByteArray& command);
    void readOutput();
    void readErrors(bool all);
    void handleLine(const QByteArray& line);
    void breakOff(const QString& reason);
    void exited(int exitCode, bool crashed);
    void report(TranscodePipeline::Result result, const QString& error);
    void reportStartFailure();
    void armWatchdog();

    Callbacks m_callbacks;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTimer> m_watchdog;
    std::unique_ptr<QTimer> m_terminate;
    std::unique_ptr<QTimer> m_kill;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QStringList m_errorTail; // the last lines of the worker's log, for a crash report
    QString m_broken;        // why the stream was given up; empty while it is sound
    bool m_hello = false;
    bool m_ended = false;
    TranscodePipeline::Result m_endResult = TranscodePipeline::Result::Failed;
    QString m_endError;
    bool m_paused = false;
    bool m_cancelled = false;
    bool m_reported = false;
    qint64 m_pid = 0;
};
