// Time from starting the application to the first paint of its main window, against a minimal
// Qt window doing the same; all as whole processes on the offscreen platform, each start with
// fresh settings, runs alternating, timed up to the moment each paints. Prints the ratio of the
// median times, and for scale the same window showing one line of text (the minimal window draws
// none, so it never sets up the fonts).

#include "support/BenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Seconds from starting `program` to its first paint, which it writes as monotonic nanoseconds
// to the file named by CASTRAVO_FIRST_PAINT_FILE (the process's own teardown is not counted).
std::optional<double> toFirstPaint(const std::string& program, const QString& folder)
{
    const QString stampFile = folder + QStringLiteral("/first-paint");
    QFile::remove(stampFile);
    setenv("CASTRAVO_FIRST_PAINT_FILE", stampFile.toLocal8Bit().constData(), 1);
    const qint64 started = std::chrono::steady_clock::now().time_since_epoch().count();
    if (!BenchProcess::run({program})) {
        return std::nullopt;
    }
    QFile stamp(stampFile);
    if (!stamp.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 painted = stamp.readAll().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return double(painted - started) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    if (!BenchProcess::readNumbers(argc, argv, {{"--runs", &runs}}, "bench_startup_window [--runs N]")) {
        return 2;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    const std::string application =
        QDir(folder + QStringLiteral("/../bin")).filePath(QStringLiteral("CastravoAltivo")).toStdString();
    const std::string minimal = (folder + QStringLiteral("/startup_window_driver")).toStdString();
    const std::string withText = (folder + QStringLiteral("/startup_window_text_driver")).toStdString();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("CASTRAVO_QUIT_ON_FIRST_PAINT", "1", 1);
    BenchProcess::Sample engine;
    BenchProcess::Sample reference;
    BenchProcess::Sample textReference;
    for (int i = 0; i < runs; ++i) {
        // A fresh home each time: no settings, as a first start; the shipped settings ask no server.
        QTemporaryDir home;
        const QByteArray path = home.path().toUtf8();
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            setenv(variable, path.constData(), 1);
        }
        // The runtime folder is in memory, as a desktop session's is; the one-copy lock is
        // written there.
        QTemporaryDir memoryRuntime(QStringLiteral("/dev/shm/castravo-bench-XXXXXX"));
        const QString runtime = memoryRuntime.isValid() ? memoryRuntime.path() : home.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", runtime.toUtf8().constData(), 1);
        const auto ours = toFirstPaint(application, home.path());
        const auto theirs = toFirstPaint(minimal, home.path());
        const auto text = toFirstPaint(withText, home.path());
        if (!ours || !theirs || !text) {
            std::fprintf(stderr, "bench_startup_window: a run failed\n");
            return 1;
        }
        engine.add(*ours);
        reference.add(*theirs);
        textReference.add(*text);
    }
    std::printf("startup to the first paint of the main window, %d runs each, load %.1f\n", runs,
                BenchProcess::loadAverage());
    // Milliseconds: the starts are tens of them.
    const auto line = [](const char* what, const BenchProcess::Sample& sample) {
        std::printf("  %-20s %6.1f ms (%.1f-%.1f)\n", what, sample.median() * 1e3, sample.lowest() * 1e3,
                    sample.highest() * 1e3);
    };
    line("application", engine);
    line("minimal window", reference);
    line("window with a text", textReference);
    std::printf("  ratio application / minimal window: %.2f (goal <= 1.5)\n", engine.median() / reference.median());
    std::printf("  ratio window with a text / minimal window: %.2f\n", textReference.median() / reference.median());
    return 0;
}
