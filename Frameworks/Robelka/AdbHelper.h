#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// The one place the Android debug bridge runs. adb is started as a program with an argument list,
// never through a shell; each argument of an `adb shell` command is quoted for the phone's shell
// (shellArguments). Every run has a time-out. Serials are checked before anything runs.
// Blocking; any thread but the GUI thread.
class AdbHelper {
public:
    // Limits of one run: the whole run, and for copies the time a watched file may stop growing.
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kStallTimeoutMs = 60000;

    struct Result {
        bool started = false;  // false: adb missing, a refused serial, or the start failed
        bool timedOut = false; // ended by the time-out or the stall watch
        int exitCode = -1;
        QByteArray output; // standard output
        QByteArray error;  // standard error
        QString reason;    // a sentence when not started or timed out
        bool ok() const { return started && !timedOut && exitCode == 0; }
    };

    struct Options {
        int timeoutMs = kDefaultTimeoutMs; // <= 0: no overall limit (the stall watch still applies)
        // When set, the run is ended once this file stops growing for `stallMs`.
        QString watchFile;
        int stallMs = kStallTimeoutMs;
        const std::atomic<bool>* cancel = nullptr;
    };

    // Points at an adb other than the one on PATH (tests, an SDK install); empty returns to PATH.
    static void setAdbPath(const QString& path);
    // The adb that runs: the one set, else "adb" on PATH; empty when there is none.
    static QString adbPath();

    // Runs `adb -s <deviceSN> <arguments...>`, or `adb <arguments...>` for an empty serial.
    static Result run(const QStringList& arguments, const QString& deviceSN, const Options& options);
    static Result run(const QStringList& arguments, const QString& deviceSN);
    // The output of one command for a device, standard output then standard error, as text;
    // empty output means the command succeeded silently. When adb could not run or timed out,
    // the reason (never empty).
    static QString pipeExecuteCmd(const QStringList& arguments, const QString& deviceSN);

    // Copies the device file at `devicePath` onto the local file `localPath` (replaced whole). No
    // overall limit: the copy is abandoned once the local file stops growing for kStallTimeoutMs.
    static Result pull(const QString& deviceSN, const QString& devicePath, const QString& localPath,
                       const std::atomic<bool>* cancel = nullptr);

    // A serial as adb prints it: 1 to 64 of letters, digits and ".:_-", not starting with "-".
    static bool isValidSerial(const QString& serial);
    // `word` in single quotes for a POSIX shell, each ' written as '\''.
    static QString shellQuote(const QString& word);
    // {"shell", quoted words...}: what `adb shell` needs so the phone's shell sees these words.
    static QStringList shellArguments(const QStringList& words);
};
