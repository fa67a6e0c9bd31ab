// An H.264/AAC MP4 sent to the MP4 format as the Convert page sends it: the loader's item, the
// format's defaults given to it and the list's lossless decision, then one task through the task
// manager. It must come out as a stream copy; its wall time is printed against `ffmpeg -c copy` on
// the same file, in one run. Runs alternate so a slow spell of the machine hits both sides.
//
//   bench_convert_copy [--runs N] [--seconds S]

#include "../support/BenchClips.h"
#include "../support/BenchEngine.h"
#include "../support/BenchProcess.h"

#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <optional>

namespace {

// The catalogue's MP4 format, the Convert page's default.
constexpr int32_t kMP4FormatId = 47;

struct Options {
    int runs = 5;
    int seconds = 60;
};

class EndWaiter : public IM_ConvertTaskManagerDelegate {
public:
    QEventLoop loop;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override { loop.quit(); }
};

// The item as the page has it once the file is loaded and the MP4 format is applied.
std::shared_ptr<IM_MediaItem> decidedItem(const QString& source, bool* copied)
{
    QString error;
    const auto info = QVMediaFileInfo::create(source, 0, &error);
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(kMP4FormatId);
    if (!info || info->programInfos().empty() || !format) {
        std::fprintf(stderr, "convert_copy: %s cannot be read: %s\n", qPrintable(source), qPrintable(error));
        return nullptr;
    }
    auto item = std::make_shared<IM_MediaItem>(info->programInfos().front(), info);
    item->setFormatId(kMP4FormatId);
    tagEncodeParamEx defaults{};
    format->getDefaultSettings(&defaults);
    MediaItemExtended::giveFormatDefaults(*item, defaults);
    *copied = MediaItemExtended::isMediaItemLosslessForList(*item, true) && item->mediaInfo()->bAudioCopied != 0;
    return item;
}

// One copy through the task manager, timed from the decision to the end of the task.
std::optional<double> engineCopy(const QString& source, const QString& output)
{
    QElapsedTimer clock;
    clock.start();
    bool copied = false;
    const auto item = decidedItem(source, &copied);
    if (!item || !copied) {
        std::fprintf(stderr, "convert_copy: the decision is not a stream copy\n");
        return std::nullopt;
    }
    auto waiter = std::make_shared<EndWaiter>();
    auto manager = Velmora::createConvertTaskManager(waiter);
    const auto task = Velmora::createConvertTask(item, output, std::weak_ptr<IM_ConvertTaskDelegate>(), true);
    if (!task) {
        return std::nullopt;
    }
    manager->addTask(task);
    manager->start();
    waiter->loop.exec();
    if (task->state() != ConvertTaskStateSucceeded) {
        std::fprintf(stderr, "convert_copy: the task failed: %s\n", qPrintable(task->errorText()));
        return std::nullopt;
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEngine::useBuildEngine(CONVERT_COPY_RESOURCES, CONVERT_COPY_WORKER);
    Options options;
    if (!BenchProcess::readNumbers(argc, argv, {{"--runs", &options.runs}, {"--seconds", &options.seconds}},
                                   "bench_convert_copy [--runs N] [--seconds S]")) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir custom;
    if (!BenchEngine::loadCatalogue(custom.path(), "convert_copy")) {
        return 1;
    }
    const QString cache = QStringLiteral(CONVERT_COPY_CACHE);
    QDir().mkpath(cache);
    QTemporaryDir work(cache + QStringLiteral("/copy-XXXXXX"));
    const QString clip = BenchClips::encodeClip(cache, options.seconds);
    if (!work.isValid() || clip.isEmpty()) {
        return 1;
    }
    BenchClips::warmUp(clip);
    const QString ours = work.path() + QStringLiteral("/engine.mp4");
    const QString theirs = work.path() + QStringLiteral("/ffmpeg.mp4");
    const auto ffmpeg = BenchClips::toArguments(
        QStringLiteral("ffmpeg"), BenchClips::ffmpegHead()
                                      << QStringLiteral("-i") << clip << QStringLiteral("-map") << QStringLiteral("0")
                                      << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-f")
                                      << QStringLiteral("mp4") << theirs);

    std::printf("convert_copy: %d s of 1080p30 H.264/AAC (%.1f MB) to MP4, %d runs; load average %.2f\n",
                options.seconds, double(QFileInfo(clip).size()) / 1e6, options.runs, BenchProcess::loadAverage());
    BenchProcess::Sample engine;
    BenchProcess::Sample tool;
    for (int run = 0; run < options.runs; ++run) {
        QFile::remove(ours);
        const auto e = engineCopy(clip, ours);
        QFile::remove(theirs);
        const auto t = e ? BenchProcess::run(ffmpeg) : std::nullopt;
        if (!e || !t) {
            std::fprintf(stderr, "convert_copy: a copy failed\n");
            return 1;
        }
        engine.add(*e);
        tool.add(t->wallSeconds);
        std::printf("  run %d: engine %.3f s, ffmpeg -c copy %.3f s\n", run + 1, *e, t->wallSeconds);
    }
    std::printf("convert_copy: median (min-max) wall time\n");
    std::printf("  %-30s %s\n", "engine, decided copy", engine.text().c_str());
    std::printf("  %-30s %s\n", "ffmpeg -c copy", tool.text().c_str());
    std::printf("  ratio engine / ffmpeg -c copy   %.2f\n", engine.median() / tool.median());
    return 0;
}
