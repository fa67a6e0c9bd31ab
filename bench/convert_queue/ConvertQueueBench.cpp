// A queue of conversions through the engine's task manager, all allowed to run at once, against
// the ffmpeg tool doing the same conversions one after another at 8 threads each, as one would run
// them by hand with a one-file tool, and against as many ffmpeg processes started at once, each
// with the encoder's own thread choice. Same settings on every side: a 1080p30 clip with sound to
// H.264 (x264 medium, CRF 23) and AAC 160 kbit/s. The machine is used whole and unpinned; each side
// is timed as whole processes (the engine through its driver program), the sides taking turns in
// every round. Goals: engine / one after another 0.85 or less, engine / at once 1.00 or less. The
// CPU time of each side shows a gain comes from filling the processors, not from doing less; the
// peak memory is the resident size of each side's processes together.
//
// Four tasks, then eight (the highest concurrency setting), unless --tasks names one count.
//
//   bench_convert_queue [--runs N] [--tasks N] [--limit N] [--seconds S]

#include "../support/BenchClips.h"
#include "../support/BenchProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using BenchProcess::Sample;

struct Options {
    int runs = 3;
    int tasks = 0; // 0: four, then eight
    int limit = 0; // 0: as many as there are tasks
    int seconds = 10;
};

struct Side {
    Sample wall;
    Sample cpu;
    Sample memory;
    void add(const BenchProcess::Timing& timing)
    {
        wall.add(timing.wallSeconds);
        cpu.add(timing.cpuSeconds);
        memory.add(timing.peakMegabytes);
    }
};

void removeAll(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile::remove(path);
    }
}

std::optional<BenchProcess::Timing> one(const std::vector<std::string>& command)
{
    return BenchProcess::run(command, true);
}

// The conversions one after another; their wall and CPU times add up, the peak is the highest.
std::optional<BenchProcess::Timing> oneAfterAnother(const std::vector<std::vector<std::string>>& commands)
{
    BenchProcess::Timing total;
    for (const auto& command : commands) {
        const auto timing = one(command);
        if (!timing) {
            return std::nullopt;
        }
        total.wallSeconds += timing->wallSeconds;
        total.cpuSeconds += timing->cpuSeconds;
        total.peakMegabytes = std::max(total.peakMegabytes, timing->peakMegabytes);
    }
    return total;
}

// One batch of `tasks` conversions, `runs` rounds in which the three sides take turns; false when
// a conversion failed.
bool runCase(const Options& options, int tasks, const QString& clip, const QString& folder)
{
    const int limit = options.limit > 0 ? std::min(options.limit, 8) : std::min(tasks, 8);
    QStringList ours;
    QStringList theirs;
    QStringList driverArguments{QStringLiteral("--limit"), QString::number(limit)};
    std::vector<std::vector<std::string>> sequential;
    std::vector<std::vector<std::string>> atOnce;
    for (int i = 0; i < tasks; ++i) {
        ours << folder + QStringLiteral("/engine-%1.mp4").arg(i);
        theirs << folder + QStringLiteral("/ffmpeg-%1.mp4").arg(i);
        driverArguments << clip << ours.last();
        sequential.push_back(BenchClips::ffmpegEncode(clip, theirs.last(), 8));
        atOnce.push_back(BenchClips::ffmpegEncode(clip, theirs.last(), 0));
    }
    const auto driver = BenchClips::toArguments(QStringLiteral(CONVERT_QUEUE_DRIVER), driverArguments);

    std::printf("convert_queue: %d conversions of %d s of 1080p30 (x264 medium CRF 23 + AAC 160k), %d CPUs, "
                "%d runs; load average %.2f\n",
                tasks, options.seconds, QThread::idealThreadCount(), options.runs, BenchProcess::loadAverage());
    Side engine;
    Side oneByOne;
    Side together;
    for (int run = 0; run < options.runs; ++run) {
        removeAll(ours);
        const auto e = one(driver);
        removeAll(theirs);
        const auto s = e ? oneAfterAnother(sequential) : std::nullopt;
        removeAll(theirs);
        const auto t = s ? BenchProcess::runAll(atOnce, true) : std::nullopt;
        if (!e || !s || !t) {
            std::fprintf(stderr, "convert_queue: a conversion failed\n");
            return false;
        }
        engine.add(*e);
        oneByOne.add(*s);
        together.add(*t);
        std::printf("  run %d: engine %.2f s, ffmpeg one after another %.2f s, ffmpeg at once %.2f s; load %.2f\n",
                    run + 1, e->wallSeconds, s->wallSeconds, t->wallSeconds, BenchProcess::loadAverage());
    }
    QSet<QString> threads;
    for (const QString& path : ours) {
        threads.insert(BenchClips::x264Threads(path));
    }
    std::printf("convert_queue: median (min-max) wall time, then median CPU time and peak memory\n");
    const QString engineLabel = QStringLiteral("engine, %1 tasks, %2 at a time").arg(tasks).arg(limit);
    const QString togetherLabel = QStringLiteral("ffmpeg, %1 processes at once").arg(tasks);
    std::printf("  %-38s %s   cpu %7.1f s   peak %6.0f MB   x264 threads=%s\n", qPrintable(engineLabel),
                engine.wall.text().c_str(), engine.cpu.median(), engine.memory.median(),
                qPrintable(QStringList(threads.values()).join(QLatin1Char('/'))));
    std::printf("  %-38s %s   cpu %7.1f s   peak %6.0f MB\n", "ffmpeg -threads 8, one after another",
                oneByOne.wall.text().c_str(), oneByOne.cpu.median(), oneByOne.memory.median());
    std::printf("  %-38s %s   cpu %7.1f s   peak %6.0f MB\n", qPrintable(togetherLabel), together.wall.text().c_str(),
                together.cpu.median(), together.memory.median());
    std::printf("  ratio engine / ffmpeg one after another   %.2f   (goal 0.85 or less)\n",
                engine.wall.median() / oneByOne.wall.median());
    std::printf("  ratio engine / ffmpeg at once             %.2f   (goal 1.00 or less)\n",
                engine.wall.median() / together.wall.median());
    std::printf("  peak memory engine / ffmpeg at once       %.2f\n",
                engine.memory.median() / together.memory.median());
    std::printf("convert_queue: load average at the end %.2f\n", BenchProcess::loadAverage());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!BenchProcess::readNumbers(argc, argv,
                                   {{"--runs", &options.runs},
                                    {"--tasks", &options.tasks},
                                    {"--limit", &options.limit},
                                    {"--seconds", &options.seconds}},
                                   "bench_convert_queue [--runs N] [--tasks N] [--limit N] [--seconds S]")) {
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QString cache = QStringLiteral(CONVERT_QUEUE_CACHE);
    QDir().mkpath(cache);
    QTemporaryDir work(cache + QStringLiteral("/queue-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "convert_queue: no work folder in %s\n", qPrintable(cache));
        return 1;
    }
    const QString clip = BenchClips::encodeClip(cache, options.seconds);
    if (clip.isEmpty()) {
        return 1;
    }
    BenchClips::warmUp(clip);
    const std::vector<int> counts = options.tasks > 0 ? std::vector<int>{options.tasks} : std::vector<int>{4, 8};
    for (const int tasks : counts) {
        if (!runCase(options, tasks, clip, work.path())) {
            return 1;
        }
    }
    return 0;
}
