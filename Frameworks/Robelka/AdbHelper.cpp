/*
 * Runs adb as a child process and reports in a Result how the run ended. pull and pipeExecuteCmd
 * both go through run, which checks the serial, resolves the program, starts it and polls until it
 * exits or a limit is reached. The configured adb path is shared between calls and guarded by a
 * mutex. run hands its arguments on as they are, so words meant for the phone's shell have to go
 * through shellArguments first.
 */
#include "Robelka/AdbHelper.h"

#include "Basterra/IM_Logger.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A function-local static is built on first use, so the path can be set even while other static
// objects are still being initialised.
QMutex& pathMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hands out a reference to the shared string, so hold pathMutex() for as long as the reference is
// used.
QString& configuredPath()
{
    static QString path;
    return path;
}

// How often a run looks at its time-outs, its watched file and the cancel flag.
constexpr int kPollMs = 200;

} // namespace

void AdbHelper::setAdbPath(const QString& path)
{
    QMutexLocker lock(&pathMutex());
    configuredPath() = path;
}

QString AdbHelper::adbPath()
{
    {
        QMutexLocker lock(&pathMutex());
        // A configured path that is not executable gives an empty answer instead of falling back
        // to PATH, so a wrong setting shows up as a missing adb. The inner block releases the lock
        // before PATH is searched.
        if (!configuredPath().isEmpty()) {
            return QFileInfo(configuredPath()).isExecutable() ? configuredPath() : QString();
        }
    }
    return QStandardPaths::findExecutable(QStringLiteral("adb"));
}

bool AdbHelper::isValidSerial(const QString& serial)
{
    // A leading "-" is refused because the serial becomes an argument of its own and must not look
    // like an option.
    if (serial.isEmpty() || serial.size() > 64 || serial.startsWith(QLatin1Char('-'))) {
        return false;
    }
    for (const QChar c : serial) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                        c == QLatin1Char(':') || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!ok) {
            return false;
        }
    }
    return true;
}

QString AdbHelper::shellQuote(const QString& word)
{
    QString quoted = word;
    // Inside single quotes a POSIX shell has no escape, so each quote closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList AdbHelper::shellArguments(const QStringList& words)
{
    QStringList arguments{QStringLiteral("shell")};
    for (const QString& word : words) {
        arguments.append(shellQuote(word));
    }
    return arguments;
}

AdbHelper::Result AdbHelper::run(const QStringList& arguments, const QString& deviceSN)
{
    return run(arguments, deviceSN, Options());
}

AdbHelper::Result AdbHelper::run(const QStringList& arguments, const QString& deviceSN, const Options& options)
{
    Result result;
    // An empty serial passes: -s is then left out and adb picks the device itself.
    if (!deviceSN.isEmpty() && !isValidSerial(deviceSN)) {
        result.reason = QStringLiteral("The device serial is not one adb prints; nothing was run.");
        IM_Logger::share().logError("AdbHelper: refused a malformed device serial");
        return result;
    }
    const QString program = adbPath();
    if (program.isEmpty()) {
        result.reason = QStringLiteral("adb was not found; install the adb package.");
        return result;
    }
    QStringList fullArguments;
    if (!deviceSN.isEmpty()) {
        fullArguments << QStringLiteral("-s") << deviceSN;
    }
    fullArguments << arguments;

    QProcess process;
    process.setProgram(program);
    process.setArguments(fullArguments);
    // A command that reads its input meets end of file at once instead of waiting for text that
    // nobody sends.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000)) {
        result.reason = QStringLiteral("adb could not be started: %1").arg(process.errorString());
        IM_Logger::share().logError("AdbHelper: %s", qUtf8Printable(result.reason));
        return result;
    }
    result.started = true;

    const QDeadlineTimer deadline = options.timeoutMs > 0 ? QDeadlineTimer(options.timeoutMs) : QDeadlineTimer::Forever;
    // The stall clock starts with the process, so a watched file that never appears also counts as
    // stalled after stallMs. A size of -1 stands for a file that does not exist.
    QDeadlineTimer stallDeadline(options.stallMs);
    int64_t lastSize = -1;
    // waitForFinished answers false both when the 200 ms pass and when the process is no longer
    // running; the state check below tells the two apart.
    while (!process.waitForFinished(kPollMs)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        // Keep the pipes drained so a chatty command never blocks on a full pipe.
        result.output += process.readAllStandardOutput();
        result.error += process.readAllStandardError();
        if (!options.watchFile.isEmpty()) {
            const QFileInfo info(options.watchFile);
            const int64_t size = info.exists() ? info.size() : -1;
            // A change in either direction, or the file appearing or vanishing, restarts the stall
            // clock.
            if (size != lastSize) {
                lastSize = size;
                stallDeadline.setRemainingTime(options.stallMs);
            }
        }
        const bool cancelled = options.cancel && options.cancel->load();
        const bool stalled = !options.watchFile.isEmpty() && stallDeadline.hasExpired();
        if (deadline.hasExpired() || stalled || cancelled) {
            // A cancelled run is marked timedOut as well, so ok() is false and exitCode keeps its
            // -1. If several causes hold at once, the reason names cancellation first, then the
            // stall.
            result.timedOut = true;
            result.reason =
                cancelled ? QStringLiteral("The adb command was cancelled.")
                : stalled
                    ? QStringLiteral("The copy stopped growing for %1 s and was abandoned.").arg(options.stallMs / 1000)
                    : QStringLiteral("The adb command did not end within %1 s.").arg(options.timeoutMs / 1000);
            IM_Logger::share().logError("AdbHelper %s: %s", qUtf8Printable(arguments.value(0)),
                                        qUtf8Printable(result.reason));
            process.kill();
            // Gives the killed process up to 2 s to end, so that its last output can be collected
            // below.
            process.waitForFinished(2000);
            break;
        }
    }
    // Collects what arrived after the last poll; a command that ends within the first wait has all
    // its output read here.
    result.output += process.readAllStandardOutput();
    result.error += process.readAllStandardError();
    if (!result.timedOut) {
        // After a crash QProcess has no meaningful exit code, so -1 is reported.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return result;
}

QString AdbHelper::pipeExecuteCmd(const QStringList& arguments, const QString& deviceSN)
{
    const Result result = run(arguments, deviceSN);
    // A run that failed never reads as a silent success.
    if (!result.started || result.timedOut) {
        return result.reason;
    }
    return QString::fromUtf8(result.output + result.error);
}

AdbHelper::Result AdbHelper::pull(const QString& deviceSN, const QString& devicePath, const QString& localPath,
                                  const std::atomic<bool>* cancel)
{
    Options options;
    // 0 turns the overall deadline into Forever; a long copy may go on for as long as the local
    // file keeps changing size.
    options.timeoutMs = 0;
    options.watchFile = localPath;
    // The flag is borrowed, so it must outlive this blocking call; run looks at it about every 200
    // ms.
    options.cancel = cancel;
    // adb takes the remote path itself (no shell), so it needs no quoting.
    return run({QStringLiteral("pull"), devicePath, localPath}, deviceSN, options);
}
