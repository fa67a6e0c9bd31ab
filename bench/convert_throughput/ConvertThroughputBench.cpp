// The engine's conversions against the ffmpeg tool doing the same work, as ratios of median wall
// times (engine / other; 1.00 or less is the goal, since both drive the same libraries):
// 1. encode: a 1080p30 clip with sound to H.264 (x264 preset medium, CRF 23) and AAC 160 kbit/s,
//    8 encoder threads, through a task with its own process against `ffmpeg` with those settings;
// 2. copy: a large high-rate H.264/AAC MP4 into MP4 with the item's copy flags set, against
//    `ffmpeg -c copy` and against `cp`.
// Runs alternate so a slow spell of the machine hits every side alike. The whole run is held to the
// first 8 CPUs, so both sides see the same machine. The clips are made once with the ffmpeg tool
// and kept in the build folder; outputs go to a temporary folder beside them.
//
//   bench_convert_throughput [--runs N] [--seconds S] [--copy-mb M] [--cpus N] [--quick]
//                            [--no-encode] [--no-copy]

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/log.h>
}

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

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

// Holds this process, its threads and its children to the first `count` CPUs it may use.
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

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        std::fprintf(stderr, "convert_throughput: %s could not run\n", qPrintable(program));
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList ffmpegHead()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-y")};
}

// Makes `path` with the ffmpeg tool unless an earlier run left it; written aside, then renamed,
// so an interrupted run never leaves a half file in the cache.
bool cachedClip(const QString& path, const QStringList& arguments)
{
    if (QFileInfo(path).size() > 0) {
        return true;
    }
    const QString part = path + QStringLiteral(".part");
    std::printf("convert_throughput: making %s...\n", qPrintable(QFileInfo(path).fileName()));
    std::fflush(stdout);
    if (!runTool(QStringLiteral("ffmpeg"), ffmpegHead()
                                               << arguments << QStringLiteral("-f") << QStringLiteral("mp4") << part) ||
        !QFile::rename(part, path)) {
        QFile::remove(part);
        std::fprintf(stderr, "convert_throughput: ffmpeg could not make %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QStringList lavfiInputs(int seconds, const QString& filter)
{
    return {
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1%2").arg(seconds).arg(filter),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
}

// Reads the file once so every side starts from the page cache.
void warmUp(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.read(8 << 20).isEmpty()) {
        }
    }
}

class EndWaiter : public IM_ConvertTaskDelegate {
public:
    QEventLoop loop;
    bool ended = false;
    void mediaConvertEndTask(IM_ConvertTask&) override
    {
        ended = true;
        loop.quit();
    }
};

// One conversion through the engine as the application starts it: probe, item, record, task with
// its own process. The time includes the probe, as the ffmpeg tool's includes its own.
std::optional<double> engineRun(const QString& source, const QString& output, tagEncodeParamEx record, bool copy)
{
    QFile::remove(output);
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto info = QVMediaFileInfo::create(source, 0, &error);
    if (!info || info->programInfos().empty()) {
        std::fprintf(stderr, "convert_throughput: %s cannot be read: %s\n", qPrintable(source), qPrintable(error));
        return std::nullopt;
    }
    auto item = std::make_shared<IM_MediaItem>(info->programInfos().front(), info);
    record.video.width = item->width();
    record.video.height = item->height();
    item->setEncodeParam(&record);
    if (copy) {
        item->mediaInfo()->bVideoCopied = 1;
        item->mediaInfo()->bAudioCopied = 1;
    }
    auto waiter = std::make_shared<EndWaiter>();
    auto task = Velmora::createConvertTask(item, output, waiter, true);
    if (!task) {
        std::fprintf(stderr, "convert_throughput: no task\n");
        return std::nullopt;
    }
    task->start();
    if (!waiter->ended) {
        waiter->loop.exec();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (task->state() != ConvertTaskStateSucceeded) {
        std::fprintf(stderr, "convert_throughput: the engine failed: %s\n", qPrintable(task->errorText()));
        return std::nullopt;
    }
    return seconds;
}

std::optional<double> toolRun(const QString& program, const QStringList& arguments, const QString& output)
{
    QFile::remove(output);
    QElapsedTimer timer;
    timer.start();
    if (!runTool(program, arguments)) {
        std::fprintf(stderr, "convert_throughput: %s failed\n", qPrintable(program));
        return std::nullopt;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The x264 settings an output was made with (threads, rate control), from the encoder's own note
// in the stream; empty when there is none.
QString x264Settings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.read(4 << 20);
    const qsizetype at = head.indexOf("x264 - core");
    if (at < 0) {
        return {};
    }
    const QByteArray note = head.mid(at, head.indexOf('\0', at) - at);
    QStringList picked;
    for (const QByteArray& field : note.split(' ')) {
        if (field.startsWith("threads=") || field.startsWith("rc=") || field.startsWith("crf=") ||
            field.startsWith("bitrate=") || field.startsWith("subme=") || field.startsWith("ref=")) {
            picked << QString::fromLatin1(field);
        }
    }
    return picked.join(QLatin1Char(' '));
}

tagEncodeParamEx mp4Record()
{
    tagEncodeParamEx record;
    record.containerFourCC = QVFourCC("MMP4");
    record.video.fourCC = QVFourCC("H264");
    record.video.frameRate = 30.0;
    record.video.bitRate = 0; // CRF 23
    record.audio.fourCC = QVFourCC("AAC ");
    record.audio.sampleRate = 48000;
    record.audio.channels = 2;
    record.audio.bitRate = 160000;
    return record;
}

bool benchEncode(const Options& options, const QString& cache, const QString& work)
{
    const QString clip = QStringLiteral("%1/clip-1080p30-%2s.mp4").arg(cache).arg(options.seconds);
    if (!cachedClip(clip, lavfiInputs(options.seconds, QString())
                              << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                              << QStringLiteral("veryfast") << QStringLiteral("-crf") << QStringLiteral("18")
                              << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:a")
                              << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k")
                              << QStringLiteral("-ac") << QStringLiteral("2"))) {
        return false;
    }
    warmUp(clip);
    const QString ours = work + QStringLiteral("/engine.mp4");
    const QString theirs = work + QStringLiteral("/ffmpeg.mp4");
    const QStringList ffmpeg = ffmpegHead()
                               << QStringLiteral("-i") << clip << QStringLiteral("-c:v") << QStringLiteral("libx264")
                               << QStringLiteral("-preset") << QStringLiteral("medium") << QStringLiteral("-crf")
                               << QStringLiteral("23") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
                               << QStringLiteral("-threads") << QStringLiteral("8") << QStringLiteral("-c:a")
                               << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("160k")
                               << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac")
                               << QStringLiteral("2") << QStringLiteral("-f") << QStringLiteral("mp4") << theirs;
    std::vector<double> engineTimes;
    std::vector<double> ffmpegTimes;
    for (int run = 0; run < options.runs; ++run) {
        const auto engine = engineRun(clip, ours, mp4Record(), false);
        const auto tool = engine ? toolRun(QStringLiteral("ffmpeg"), ffmpeg, theirs) : std::nullopt;
        if (!engine || !tool) {
            return false;
        }
        engineTimes.push_back(*engine);
        ffmpegTimes.push_back(*tool);
        std::printf("  run %d: engine %.2f s, ffmpeg %.2f s\n", run + 1, *engine, *tool);
        std::fflush(stdout);
    }
    const double engine = median(engineTimes);
    const double tool = median(ffmpegTimes);
    std::printf("encode: %d s of 1080p30 to H.264 CRF 23 (x264 medium) + AAC 160k, median of %d runs\n",
                options.seconds, options.runs);
    std::printf("  engine (task with its own process)   %8.2f s   %s\n", engine, qPrintable(x264Settings(ours)));
    std::printf("  ffmpeg -threads 8                    %8.2f s   %s\n", tool, qPrintable(x264Settings(theirs)));
    std::printf("  ratio engine / ffmpeg                   %.2f\n", engine / tool);
    const auto threads = [](const QString& settings) {
        return settings.section(QStringLiteral("threads="), 1).section(QLatin1Char(' '), 0, 0);
    };
    if (threads(x264Settings(ours)) != threads(x264Settings(theirs))) {
        std::printf("  note: the encoders ran with different thread counts, so the ratio is not like for like\n");
    }
    return true;
}

bool benchCopy(const Options& options, const QString& cache, const QString& work)
{
    // 1080p30 at about 100 Mbit/s: noise keeps the encoder from compressing it below the rate.
    const int seconds = std::max(1, options.copyMegabytes * 8 / 100);
    const QString file = QStringLiteral("%1/copy-1080p30-%2MB.mp4").arg(cache).arg(options.copyMegabytes);
    if (!cachedClip(file, lavfiInputs(seconds, QStringLiteral(",noise=alls=24:allf=t"))
                              << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                              << QStringLiteral("ultrafast") << QStringLiteral("-b:v") << QStringLiteral("100M")
                              << QStringLiteral("-maxrate") << QStringLiteral("100M") << QStringLiteral("-bufsize")
                              << QStringLiteral("200M") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
                              << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                              << QStringLiteral("192k") << QStringLiteral("-ac") << QStringLiteral("2"))) {
        return false;
    }
    warmUp(file);
    const qint64 size = QFileInfo(file).size();
    const QString ours = work + QStringLiteral("/engine-copy.mp4");
    const QString theirs = work + QStringLiteral("/ffmpeg-copy.mp4");
    const QString copied = work + QStringLiteral("/cp-copy.mp4");
    tagEncodeParamEx record = mp4Record();
    record.audio.bitRate = 192000;

    std::vector<double> engineTimes;
    std::vector<double> ffmpegTimes;
    std::vector<double> cpTimes;
    bool engineCopied = true;
    for (int run = 0; run < options.runs; ++run) {
        // A re-encode of the whole file is slow and measures something else: timed once only.
        QString engineText = QStringLiteral("not run");
        if (engineCopied || run == 0) {
            const auto engine = engineRun(file, ours, record, true);
            if (!engine) {
                return false;
            }
            engineTimes.push_back(*engine);
            engineText = QString::asprintf("%.2f s", *engine);
            engineCopied = engineCopied && QFileInfo(ours).size() > size * 9 / 10;
        }
        const auto tool =
            toolRun(QStringLiteral("ffmpeg"),
                    ffmpegHead() << QStringLiteral("-i") << file << QStringLiteral("-c") << QStringLiteral("copy")
                                 << QStringLiteral("-f") << QStringLiteral("mp4") << theirs,
                    theirs);
        const auto cp = toolRun(QStringLiteral("cp"), {file, copied}, copied);
        if (!tool || !cp) {
            return false;
        }
        ffmpegTimes.push_back(*tool);
        cpTimes.push_back(*cp);
        std::printf("  run %d: engine %s, ffmpeg -c copy %.2f s, cp %.2f s\n", run + 1, qPrintable(engineText), *tool,
                    *cp);
        std::fflush(stdout);
    }
    const double engine = median(engineTimes);
    const double tool = median(ffmpegTimes);
    const double cp = median(cpTimes);
    std::printf("copy: %.0f MB H.264/AAC MP4 into MP4, median of %d runs\n", double(size) / 1e6, options.runs);
    if (!engineCopied) {
        std::printf("  the engine RE-ENCODED instead of copying (output %.0f MB); its time is of one run\n",
                    double(QFileInfo(ours).size()) / 1e6);
    }
    std::printf("  engine (copy flags set)              %8.2f s\n", engine);
    std::printf("  ffmpeg -c copy                       %8.2f s\n", tool);
    std::printf("  cp                                   %8.2f s\n", cp);
    std::printf("  ratio engine / ffmpeg -c copy           %.2f\n", engine / tool);
    std::printf("  ratio engine / cp                       %.2f\n", engine / cp);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    // Before any thread starts: every later thread and child process inherits it.
    const int cpus = pinToCpus(options->cpus);

    // The build's resources and worker, unless the caller names others.
    if (qEnvironmentVariableIsEmpty("CASTRAVO_RESOURCES")) {
        qputenv("CASTRAVO_RESOURCES", CONVERT_THROUGHPUT_RESOURCES);
    }
    if (qEnvironmentVariableIsEmpty("VELMORA_WORKER") && QFileInfo::exists(QStringLiteral(CONVERT_THROUGHPUT_WORKER))) {
        qputenv("VELMORA_WORKER", CONVERT_THROUGHPUT_WORKER);
    }
    QCoreApplication app(argc, argv);
    // The engine runs in this process until its worker exists; the encoders' chatter is not ours.
    av_log_set_level(AV_LOG_ERROR);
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
    // The format catalogue the engine reads muxers and encoders from; no custom formats.
    EncFormatMgr* formats = EncFormatMgr::sharedManager(QString::fromLocal8Bit(qgetenv("CASTRAVO_RESOURCES")) +
                                                            QLatin1Char('/') + kBuiltInFormatFileName,
                                                        work.path() + QLatin1Char('/') + kCustomFormatFileName);
    if (!formats->isLoaded()) {
        std::fprintf(stderr, "convert_throughput: no format catalogue: %s\n", qPrintable(formats->loadError()));
        return 1;
    }
    std::printf("convert_throughput: %d CPUs, %d runs each, alternating\n", cpus, options->runs);
    std::fflush(stdout);

    const bool ok = (!options->encode || benchEncode(*options, cache, work.path())) &&
                    (!options->copy || benchCopy(*options, cache, work.path()));
    return ok ? 0 : 1;
}
