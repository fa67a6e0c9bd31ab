/*
 * Runs one conversion in a child process and turns the lines it prints into callbacks. start()
 * hands over the job in a private file, readOutput() cuts standard output into lines and
 * handleLine() acts on them. The end line is only remembered: exited() settles the result once the
 * process is gone, and report() delivers it a single time. Three single-shot timers guard against
 * silence, an ignored cancel and a worker that lingers after its end line. The flags m_broken,
 * m_ended, m_cancelled and m_reported decide between them which result is given.
 */
#include "Velmora/WorkerProcess.h"

#include "Basterra/IM_Logger.h"
#include "Velmora/ConvertJobCodec.h"
#include "Velmora/ConvertJobFolders.h"
#include "Velmora/WorkerProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

#include <unistd.h>

namespace {

constexpr int kErrorTailLines = 20;
// In bytes. A longer line is logged cut to this length, and an unfinished one that grows past it
// is taken without waiting for its newline.
constexpr int kMaxErrorLine = 2000;
// Shared by the whole process and read once in the constructor, so a change reaches only objects
// created afterwards.
std::atomic<int> g_silenceLimitMs{WorkerProcess::kSilenceLimitMs};

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

const QString WorkerProcess::kUnexpectedStop =
    QStringLiteral("The conversion stopped unexpectedly while reading this file.");

WorkerProcess::WorkerProcess(Callbacks callbacks)
    : m_callbacks(std::move(callbacks)), m_process(std::make_unique<QProcess>()),
      m_watchdog(std::make_unique<QTimer>()), m_terminate(std::make_unique<QTimer>()),
      m_kill(std::make_unique<QTimer>())
{
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(g_silenceLimitMs.load());
    m_terminate->setSingleShot(true);
    m_terminate->setInterval(kTerminateAfterMs);
    m_kill->setSingleShot(true);
    m_kill->setInterval(kKillAfterMs);
    QObject::connect(m_watchdog.get(), &QTimer::timeout, m_process.get(), [this] {
        IM_Logger::share().logError("Conversion worker %lld sent nothing for %d ms; stopping it.", m_pid,
                                    m_watchdog->interval());
        breakOff(QStringLiteral("it went silent"));
    });
    QObject::connect(m_terminate.get(), &QTimer::timeout, m_process.get(), [this] { m_process->terminate(); });
    QObject::connect(m_kill.get(), &QTimer::timeout, m_process.get(), [this] { m_process->kill(); });
    // Kept in a member because QProcess gives 0 once the process has ended, and the log lines
    // written after the exit still need the number.
    QObject::connect(m_process.get(), &QProcess::started, m_process.get(), [this] { m_pid = m_process->processId(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] { readOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [this] { readErrors(false); });
    QObject::connect(
        m_process.get(), &QProcess::finished, m_process.get(),
        [this](int exitCode, QProcess::ExitStatus status) { exited(exitCode, status == QProcess::CrashExit); });
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(), [this](QProcess::ProcessError error) {
        // Other errors need nothing here: a crash also emits finished, which leads to exited(). A
        // failed start never emits finished, so it must be reported separately.
        if (error == QProcess::FailedToStart) {
            IM_Logger::share().logError("The conversion worker %s could not be started: %s",
                                        qUtf8Printable(m_process->program()), qUtf8Printable(m_process->errorString()));
            // May come from inside start(); the task hears of it from the event loop.
            QTimer::singleShot(0, m_process.get(), [this] { reportStartFailure(); });
        }
    });
}

WorkerProcess::~WorkerProcess()
{
    // Disconnected first, so the kill and the wait below cannot call back into an object that is
    // being destroyed. A run ended this way reports no result.
    m_process->disconnect();
    m_watchdog->stop();
    m_terminate->stop();
    m_kill->stop();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void WorkerProcess::reportStartFailure()
{
    // A cancel that came before the report is what the user asked for, not a failure.
    if (m_cancelled) {
        report(TranscodePipeline::Result::Cancelled, {});
    } else {
        report(TranscodePipeline::Result::Failed, kUnexpectedStop);
    }
}

void WorkerProcess::setSilenceLimitMs(int limitMs)
{
    // Zero or a negative limit restores the default.
    g_silenceLimitMs = limitMs > 0 ? limitMs : kSilenceLimitMs;
}

QString WorkerProcess::workerPath()
{
    const QString name = QStringLiteral("VelmoraWorker");
    if (const QString overridden = qEnvironmentVariable("VELMORA_WORKER"); !overridden.isEmpty()) {
        // An override that is not an executable file gives an empty path rather than falling back
        // to the usual places, so a wrong setting shows up as a failed start.
        return isExecutableFile(overridden) ? overridden : QString();
    }
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString folder = QCoreApplication::applicationDirPath();
        candidates << QDir(folder).filePath(name) << QDir(folder).filePath(QStringLiteral("../bin/") + name);
    }
    candidates << QStringLiteral(VELMORA_WORKER_INSTALL_DIR "/") + name;
    for (const QString& candidate : candidates) {
        if (isExecutableFile(candidate)) {
            return QFileInfo(candidate).absoluteFilePath();
        }
    }
    return {};
}

void WorkerProcess::start(const ConvertJob& job)
{
    // Failures are queued on the event loop, so the finished callback does not run while the
    // caller is still inside start().
    const auto failLater = [this](const char* why) {
        IM_Logger::share().logError("The conversion worker could not be started: %s", why);
        QTimer::singleShot(0, m_process.get(), [this] { reportStartFailure(); });
    };
    const QString program = workerPath();
    if (program.isEmpty()) {
        failLater("the VelmoraWorker executable was not found.");
        return;
    }
    // The job may name private files; only this user may read it (the folder is 0700).
    m_folder = ConvertJobFolders::create();
    const QString jobFile = m_folder ? m_folder->filePath(QStringLiteral("job.json")) : QString();
    QFile file(jobFile);
    const QByteArray document = ConvertJobCodec::toJson(job);
    // The order matters: NewOnly refuses a file that already exists, the permissions are narrowed
    // before the first byte is written, and flush() brings a buffered write error to light before
    // the worker is launched.
    if (jobFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(document) != document.size() || !file.flush()) {
        failLater("the job file could not be written.");
        return;
    }
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The worker compares this with its own parent's id and exits when they differ, which covers a
    // parent that died before the worker could ask to be signalled about it.
    environment.insert(QStringLiteral("VELMORA_PARENT_PID"), QString::number(::getpid()));
    m_process->setProcessEnvironment(environment);
    m_process->setProgram(program);
    m_process->setArguments({jobFile});
    m_process->start(QIODevice::ReadWrite);
    m_pid = m_process->processId();
    armWatchdog();
}

void WorkerProcess::write(const QByteArray& command)
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->write(command);
    }
}

void WorkerProcess::pause()
{
    m_paused = true;
    m_watchdog->stop(); // a paused worker is silent by design
    write(WorkerProtocol::encode(WorkerProtocol::Command::Pause));
}

void WorkerProcess::resume()
{
    // Cleared before arming, since armWatchdog() does nothing while paused. The worker then gets a
    // full silence interval again.
    m_paused = false;
    armWatchdog();
    write(WorkerProtocol::encode(WorkerProtocol::Command::Resume));
}

void WorkerProcess::cancel()
{
    // A second cancel must not restart the timers, or repeated calls would keep putting off the
    // forced stop.
    if (m_cancelled || m_reported) {
        return;
    }
    m_cancelled = true;
    write(WorkerProtocol::encode(WorkerProtocol::Command::Cancel));
    // Both timers count from this moment: first the command alone, then SIGTERM, then SIGKILL if
    // the worker is still there. After the end line m_kill is already running and is left alone.
    if (!m_ended && m_process->state() != QProcess::NotRunning) {
        m_terminate->start();
        m_kill->start();
    }
}

// Blocks without an event loop, so the timers cannot fire and their steps are taken here by hand.
// If kTerminateAfterMs were half of kKillAfterMs, a timeout of 3000 would mean 1500 ms of waiting,
// terminate(), another 1500 ms, then kill() and up to 1000 ms more. The call can therefore outlast
// its timeout.
bool WorkerProcess::waitForFinished(int timeoutMs)
{
    if (m_process->state() != QProcess::NotRunning && !m_reported) {
        // The steps of a cancel, compressed into the time given.
        const int terminateAfter = timeoutMs * kTerminateAfterMs / kKillAfterMs;
        if (!m_process->waitForFinished(terminateAfter)) {
            if (!m_ended) {
                m_process->terminate();
            }
            if (!m_process->waitForFinished(timeoutMs - terminateAfter)) {
                m_process->kill();
                m_process->waitForFinished(1000);
            }
        }
    }
    // Without an end line exited() cannot report success, whatever exit code a process that never
    // ran gives.
    if (!m_reported && m_process->state() == QProcess::NotRunning) {
        // Never started, or its exit has not been delivered yet: settle it now.
        exited(m_process->exitCode(), m_process->exitStatus() == QProcess::CrashExit);
    }
    return m_reported;
}

void WorkerProcess::readOutput()
{
    m_stdout += m_process->readAllStandardOutput();
    // handleLine() may set m_broken, which ends the loop; the remaining output is then thrown away
    // below.
    for (qsizetype end = m_stdout.indexOf('\n'); end >= 0 && m_broken.isEmpty(); end = m_stdout.indexOf('\n')) {
        const QByteArray line = m_stdout.left(end);
        // Removed before it is handled, so a callback that leads back into this method does not
        // see the same line twice.
        m_stdout.remove(0, end + 1);
        handleLine(line);
    }
    // Only an unfinished line is left here, so this check keeps output without newlines from
    // growing the buffer without bound.
    if (m_broken.isEmpty() && m_stdout.size() > WorkerProtocol::kMaxLineLength) {
        breakOff(QStringLiteral("a line longer than %1 bytes").arg(WorkerProtocol::kMaxLineLength));
    }
    if (!m_broken.isEmpty()) {
        m_stdout.clear();
    }
}

// `all` is set at exit, when a last line without a newline has to be taken as it is.
void WorkerProcess::readErrors(bool all)
{
    m_stderr += m_process->readAllStandardError();
    const auto take = [this](QByteArray line) {
        const QString text = QString::fromUtf8(line.left(kMaxErrorLine)).trimmed();
        if (text.isEmpty()) {
            return;
        }
        IM_Logger::share().logDebug("Conversion worker %lld: %s", m_pid, qUtf8Printable(text));
        m_errorTail << text;
        // The oldest line goes first: the 21st pushes out the 1st, leaving the 20 that exited()
        // logs after an unexpected stop.
        if (m_errorTail.size() > kErrorTailLines) {
            m_errorTail.removeFirst();
        }
    };
    for (qsizetype end = m_stderr.indexOf('\n'); end >= 0; end = m_stderr.indexOf('\n')) {
        take(m_stderr.left(end));
        m_stderr.remove(0, end + 1);
    }
    if (all || m_stderr.size() > kMaxErrorLine) {
        take(m_stderr);
        m_stderr.clear();
    }
}

void WorkerProcess::handleLine(const QByteArray& line)
{
    using WorkerProtocol::Event;
    using WorkerProtocol::Parsed;
    const Parsed parsed = WorkerProtocol::parse(line);
    if (parsed.status == Parsed::Status::Malformed) {
        breakOff(parsed.reason);
        return;
    }
    if (!m_paused && !m_ended) {
        armWatchdog(); // every sound line counts as a sign of life
    }
    // Checked before the greeting rule, so an unknown line is ignored even when it comes first.
    if (parsed.status == Parsed::Status::Unknown) {
        IM_Logger::share().logInfo("Conversion worker %lld sent %s; ignored.", m_pid, qUtf8Printable(parsed.reason));
        return;
    }
    const Event& event = parsed.event;
    if (!m_hello && event.kind != Event::Kind::Hello) {
        breakOff(QStringLiteral("no greeting first"));
        return;
    }
    if (m_ended) {
        return; // nothing counts after the end line
    }
    switch (event.kind) {
    case Event::Kind::Hello:
        if (m_hello || event.version != WorkerProtocol::kVersion) {
            breakOff(QStringLiteral("a greeting of version %1").arg(event.version));
            return;
        }
        m_hello = true;
        break;
    case Event::Kind::State:
        // The worker sends this state when converting begins and again when acceleration changes,
        // so the callback can run more than once.
        if (event.state == 3 && m_callbacks.converting) {
            m_callbacks.converting(event.accelerated);
        }
        break;
    case Event::Kind::Progress:
        if (m_callbacks.progress) {
            m_callbacks.progress(event.done, event.total);
        }
        break;
    case Event::Kind::FileDone:
        if (m_callbacks.fileDone) {
            m_callbacks.fileDone(event.index);
        }
        break;
    case Event::Kind::CutShort:
        if (m_callbacks.cutShort) {
            m_callbacks.cutShort(event.index, event.at);
        }
        break;
    case Event::Kind::End:
        m_ended = true;
        m_watchdog->stop();
        m_terminate->stop(); // it is exiting on its own
        m_kill->stop();
        m_kill->start(); // but not forever
        // Only stored here; exited() passes it on if the process then ends normally with code 0.
        m_endResult = event.result == Event::Result::Succeeded   ? TranscodePipeline::Result::Succeeded
                      : event.result == Event::Result::Cancelled ? TranscodePipeline::Result::Cancelled
                                                                 : TranscodePipeline::Result::Failed;
        m_endError = event.error;
        if (m_endResult == TranscodePipeline::Result::Failed && m_endError.isEmpty()) {
            m_endError = kUnexpectedStop;
        }
        break;
    }
}

// Keeps the first reason only. A non-empty m_broken is also the flag that the run is broken, so
// `reason` must not be empty. The failure itself is reported by exited() once the killed process
// is gone.
void WorkerProcess::breakOff(const QString& reason)
{
    if (!m_broken.isEmpty()) {
        return;
    }
    m_broken = reason;
    IM_Logger::share().logError("Conversion worker %lld broke its protocol (%s); stopping it.", m_pid,
                                qUtf8Printable(reason));
    m_watchdog->stop();
    m_process->kill();
}

void WorkerProcess::exited(int exitCode, bool crashed)
{
    // The end line may still be unread when the exit is announced, so both channels are emptied
    // before anything is decided.
    readOutput();
    readErrors(true);
    m_watchdog->stop();
    m_terminate->stop();
    m_kill->stop();
    // Both the finished signal and waitForFinished() can lead here for the same exit.
    if (m_reported) {
        return;
    }
    // The worker returns 0 even for a failed or cancelled conversion and tells the outcome in its
    // end line; other codes mean that it could not set itself up.
    if (m_broken.isEmpty() && m_ended && !crashed && exitCode == 0) {
        report(m_endResult, m_endError);
        return;
    }
    // A worker killed after a cancel counts as cancelled. A broken protocol does not, nor does a
    // success line followed by a crash; both fall through to the failure below.
    if (m_cancelled && m_broken.isEmpty() && (!m_ended || m_endResult != TranscodePipeline::Result::Succeeded)) {
        report(TranscodePipeline::Result::Cancelled, {}); // stopped by force after a cancel
        return;
    }
    IM_Logger::share().logError(
        "Conversion worker %lld stopped unexpectedly (%s, exit code %d%s%s). Its last lines:\n%s", m_pid,
        crashed ? "crashed" : "exited", exitCode, m_broken.isEmpty() ? "" : ", ", qUtf8Printable(m_broken),
        qUtf8Printable(m_errorTail.join(QLatin1Char('\n'))));
    report(TranscodePipeline::Result::Failed, kUnexpectedStop);
}

void WorkerProcess::report(TranscodePipeline::Result result, const QString& error)
{
    if (m_reported) {
        return;
    }
    // Set before the callback runs, so a cancel() made from inside it does nothing.
    m_reported = true;
    m_watchdog->stop();
    m_terminate->stop();
    m_kill->stop();
    m_folder.reset(); // the job file goes with its folder
    if (m_callbacks.finished) {
        m_callbacks.finished(result, error);
    }
}

void WorkerProcess::armWatchdog()
{
    if (!m_paused && !m_ended && !m_reported) {
        // Starting a running timer begins its interval again, so the limit measures the time since
        // the last sign of life, not the length of the conversion.
        m_watchdog->start();
    }
}
