// Time from starting the application to the first paint of its main window, against a minimal
// Qt window doing the same; both as whole processes on the offscreen platform, each start with
// fresh settings, runs alternating. Prints the ratio of the median times.

#include "support/BenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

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
        const auto ours = BenchProcess::run({application});
        const auto theirs = BenchProcess::run({minimal});
        if (!ours || !theirs) {
            std::fprintf(stderr, "bench_startup_window: a run failed\n");
            return 1;
        }
        engine.add(ours->wallSeconds);
        reference.add(theirs->wallSeconds);
    }
    std::printf("startup to the first paint of the main window, %d runs each, load %.1f\n", runs,
                BenchProcess::loadAverage());
    std::printf("  application    %s\n", engine.text().c_str());
    std::printf("  minimal window %s\n", reference.text().c_str());
    std::printf("  ratio application / minimal window: %.2f (goal <= 1.5)\n", engine.median() / reference.median());
    return 0;
}
