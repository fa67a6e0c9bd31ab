// The engine's conversions against the ffmpeg tool doing the same work, as ratios of median wall
// times (engine / other; 1.00 or less is the goal, since both drive the same libraries). Every
// side is a whole process timed from its start to its end, the engine through its driver
// program, so start-up counts alike:
// 1. encode: a 1080p30 clip with sound to H.264 (x264 preset medium, CRF 23) and AAC 160 kbit/s
//    through a task with its own process, against `ffmpeg -threads 8` with those settings;
// 2. copy: a large high-rate H.264/AAC MP4 into MP4 with the item's copy flags set, against
//    `ffmpeg -c copy` and against `cp`.
// Runs alternate so a slow spell of the machine hits every side alike. The whole run is held to the
// first 8 CPUs, so both sides see the same machine and the engine gives its encoder 8 threads.
// The clips are made once with the ffmpeg tool and kept in the build folder; outputs go to a
// temporary folder beside them.
//
//   bench_convert_throughput [--runs N] [--seconds S] [--copy-mb M] [--cpus N] [--quick]
//                            [--no-encode] [--no-copy]

#include "../support/BenchClips.h"
#include "../support/BenchProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using BenchProcess::Sample;

struct Options {
    int runs = 5;
    int seconds = 20;        // length of the clip that is encoded
    int copyMegabytes = 500; // size of the file that is copied
    int cpus = 8;            // 0: every CPU the process may use
    bool encode = true;
    bool copy = true;
};

void printUsage()
{
    std::printf("usage: bench_convert_throughput [--runs N] [--seconds S] [--copy-mb M] [--cpus N] [--quick]\n"
                "                                [--no-encode] [--no-copy]\n"
                "  --quick   two runs, a 5-second clip and a 60 MB copy: a check that it all works\n");
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        auto number = [&](int& field, int minimum) {
            if (i + 1 >= argc) {
                return false;
            }
            bool ok = false;
            field = QByteArray(argv[++i]).toInt(&ok);
            return ok && field >= minimum;
        };
        bool ok = true;
        if (argument == "--runs") {
            ok = number(options.runs, 1);
        } else if (argument == "--seconds") {
            ok = number(options.seconds, 1);
        } else if (argument == "--copy-mb") {
            ok = number(options.copyMegabytes, 1);
        } else if (argument == "--cpus") {
            ok = number(options.cpus, 0);
        } else if (argument == "--quick") {
            options.runs = 2;
            options.seconds = 5;
            options.copyMegabytes = 60;
        } else if (argument == "--no-encode") {
            options.encode = false;
        } else if (argument == "--no-copy") {
            options.copy = false;
        } else {
            ok = false;
        }
        if (!ok) {
            printUsage();
            return std::nullopt;
        }
    }
    return options;
}

// Holds this process and its children to the first `count` CPUs it may use.
int pinToCpus(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return 0;
    }
    if (count <= 0 || CPU_COUNT(&allowed) <= count) {
        return CPU_COUNT(&allowed);
    }
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return sched_setaffinity(0, sizeof chosen, &chosen) == 0 ? taken : CPU_COUNT(&allowed);
}

// One timed run of a program whose output is removed first; nothing, said, when it fails.
std::optional<double> timedRun(const std::vector<std::string>& arguments, const QString& output)
{
    QFile::remove(output);
    const auto timing = BenchProcess::run(arguments);
    if (!timing) {
        std::fprintf(stderr, "convert_throughput: %s failed\n", arguments.front().c_str());
        return std::nullopt;
    }
    return timing->wallSeconds;
}

std::vector<std::string> driverRun(const QString& source, const QString& output, QStringList flags)
{
    return BenchClips::toArguments(QStringLiteral(CONVERT_THROUGHPUT_DRIVER), flags << source << output);
}

bool benchEncode(const Options& options, const QString& cache, const QString& work)
{
    const QString clip = BenchClips::encodeClip(cache, options.seconds);
    if (clip.isEmpty()) {
        return false;
    }
    BenchClips::warmUp(clip);
    const QString ours = work + QStringLiteral("/engine.mp4");
    const QString theirs = work + QStringLiteral("/ffmpeg.mp4");
    Sample engineTimes;
    Sample ffmpegTimes;
    for (int run = 0; run < options.runs; ++run) {
        const auto engine = timedRun(driverRun(clip, ours, {}), ours);
        const auto tool = engine ? timedRun(BenchClips::ffmpegEncode(clip, theirs, 8), theirs) : std::nullopt;
        if (!engine || !tool) {
            return false;
        }
        engineTimes.add(*engine);
        ffmpegTimes.add(*tool);
        std::printf("  run %d: engine %.2f s, ffmpeg %.2f s\n", run + 1, *engine, *tool);
    }
    std::printf("encode: %d s of 1080p30 to H.264 CRF 23 (x264 medium) + AAC 160k, median (min-max) of %d runs\n",
                options.seconds, options.runs);
    std::printf("  engine driver (task, own process)  %s   %s\n", engineTimes.text().c_str(),
                qPrintable(BenchClips::x264Settings(ours)));
    std::printf("  ffmpeg -threads 8                  %s   %s\n", ffmpegTimes.text().c_str(),
                qPrintable(BenchClips::x264Settings(theirs)));
    std::printf("  ratio engine / ffmpeg                   %.2f\n", engineTimes.median() / ffmpegTimes.median());
    if (BenchClips::x264Threads(ours) != BenchClips::x264Threads(theirs)) {
        std::printf("  note: the encoders ran with different thread counts, so the ratio is not like for like\n");
    }
    return true;
}

bool benchCopy(const Options& options, const QString& cache, const QString& work)
{
    // 1080p30 at about 100 Mbit/s: noise keeps the encoder from compressing it below the rate.
    const int seconds = std::max(1, options.copyMegabytes * 8 / 100);
    const QString file = QStringLiteral("%1/copy-1080p30-%2MB.mp4").arg(cache).arg(options.copyMegabytes);
    if (!BenchClips::cachedClip(
            file, BenchClips::lavfiInputs(seconds, QStringLiteral(",noise=alls=24:allf=t"))
                      << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                      << QStringLiteral("ultrafast") << QStringLiteral("-b:v") << QStringLiteral("100M")
                      << QStringLiteral("-maxrate") << QStringLiteral("100M") << QStringLiteral("-bufsize")
                      << QStringLiteral("200M") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
                      << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                      << QStringLiteral("192k") << QStringLiteral("-ac") << QStringLiteral("2"))) {
        return false;
    }
    BenchClips::warmUp(file);
    const qint64 size = QFileInfo(file).size();
    const QString ours = work + QStringLiteral("/engine-copy.mp4");
    const QString theirs = work + QStringLiteral("/ffmpeg-copy.mp4");
    const QString copied = work + QStringLiteral("/cp-copy.mp4");
    const auto engineCommand =
        driverRun(file, ours, {QStringLiteral("--copy"), QStringLiteral("--audio-kbps"), QStringLiteral("192")});
    const auto ffmpegCommand = BenchClips::toArguments(
        QStringLiteral("ffmpeg"), BenchClips::ffmpegHead()
                                      << QStringLiteral("-i") << file << QStringLiteral("-c") << QStringLiteral("copy")
                                      << QStringLiteral("-f") << QStringLiteral("mp4") << theirs);
    const auto cpCommand = BenchClips::toArguments(QStringLiteral("cp"), {file, copied});

    Sample engineTimes;
    Sample ffmpegTimes;
    Sample cpTimes;
    bool engineCopied = true;
    for (int run = 0; run < options.runs; ++run) {
        // A re-encode of the whole file is slow and measures something else: timed once only.
        QString engineText = QStringLiteral("not run");
        if (engineCopied || run == 0) {
            const auto engine = timedRun(engineCommand, ours);
            if (!engine) {
                return false;
            }
            engineTimes.add(*engine);
            engineText = QString::asprintf("%.2f s", *engine);
            engineCopied = engineCopied && QFileInfo(ours).size() > size * 9 / 10;
        }
        const auto tool = timedRun(ffmpegCommand, theirs);
        const auto cp = timedRun(cpCommand, copied);
        if (!tool || !cp) {
            return false;
        }
        ffmpegTimes.add(*tool);
        cpTimes.add(*cp);
        std::printf("  run %d: engine %s, ffmpeg -c copy %.2f s, cp %.2f s\n", run + 1, qPrintable(engineText), *tool,
                    *cp);
    }
    std::printf("copy: %.0f MB H.264/AAC MP4 into MP4, median (min-max) of %d runs\n", double(size) / 1e6,
                options.runs);
    if (!engineCopied) {
        std::printf("  the engine RE-ENCODED instead of copying (output %.0f MB); its time is of one run\n",
                    double(QFileInfo(ours).size()) / 1e6);
    }
    std::printf("  engine driver (copy flags set)     %s\n", engineTimes.text().c_str());
    std::printf("  ffmpeg -c copy                     %s\n", ffmpegTimes.text().c_str());
    std::printf("  cp                                 %s\n", cpTimes.text().c_str());
    std::printf("  ratio engine / ffmpeg -c copy           %.2f\n", engineTimes.median() / ffmpegTimes.median());
    std::printf("  ratio engine / cp                       %.2f\n", engineTimes.median() / cpTimes.median());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    // Before any child starts: every child process inherits it.
    const int cpus = pinToCpus(options->cpus);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QString cache = QStringLiteral(CONVERT_THROUGHPUT_CACHE);
    if (!QDir().mkpath(cache)) {
        std::fprintf(stderr, "convert_throughput: %s cannot be made\n", qPrintable(cache));
        return 1;
    }
    QTemporaryDir work(cache + QStringLiteral("/run-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "convert_throughput: no work folder in %s\n", qPrintable(cache));
        return 1;
    }
    std::printf("convert_throughput: %d CPUs, %d runs each, alternating; load average %.2f\n", cpus, options->runs,
                BenchProcess::loadAverage());

    const bool ok = (!options->encode || benchEncode(*options, cache, work.path())) &&
                    (!options->copy || benchCopy(*options, cache, work.path()));
    std::printf("convert_throughput: load average at the end %.2f\n", BenchProcess::loadAverage());
    return ok ? 0 : 1;
}
