// Time from starting the application to the first paint of its main window, against a minimal
// Qt window doing the same; both as whole processes on the offscreen platform, each start with
// fresh settings, runs alternating, timed up to the moment each paints. Prints the ratio of the
// median times.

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
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("CASTRAVO_QUIT_ON_FIRST_PAINT", "1", 1);
    BenchProcess::Sample engine;
    BenchProcess::Sample reference;
    for (int i = 0; i < runs; ++i) {
        // A fresh home each time: no settings, as a first start; the shipped settings ask no server.
        QTemporaryDir home;
        const QByteArray path = home.path().toUtf8();
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            setenv(variable, path.constData(), 1);
        }
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("XDG_RUNTIME_DIR", (path + "/run").constData(), 1);
        const auto ours = toFirstPaint(application, home.path());
        const auto theirs = toFirstPaint(minimal, home.path());
        if (!ours || !theirs) {
            std::fprintf(stderr, "bench_startup_window: a run failed\n");
            return 1;
        }
        engine.add(*ours);
        reference.add(*theirs);
    }
    std::printf("startup to the first paint of the main window, %d runs each, load %.1f\n", runs,
                BenchProcess::loadAverage());
    std::printf("  application    %s\n", engine.text().c_str());
    std::printf("  minimal window %s\n", reference.text().c_str());
    std::printf("  ratio application / minimal window: %.2f (goal <= 1.5)\n", engine.median() / reference.median());
    return 0;
}
