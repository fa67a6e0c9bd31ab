// The engine as the application drives it, in a program of its own: every SOURCE OUTPUT pair
// becomes a media item (probed), a record (H.264 CRF 23 + AAC in MP4, or the item's copy flags
// with --copy) and a task with its own worker process, all run through one task manager at most
// --limit at a time. Exits with 0 when every task succeeded. The benches time this whole process.
//
//   bench_convert_driver [--limit N] [--copy] [--audio-kbps K] SOURCE OUTPUT [SOURCE OUTPUT...]

#include "../support/BenchEngine.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// What parse() fills and main() and makeTask() read; the initial values hold for options left off
// the command line.
struct Options {
    int limit = 1;
    bool copy = false;
    int audioKbps = 160;
    // Flat list, sources at even indexes and the output of each right after it: "a b c d" means a
    // to b and c to d.
    QStringList pairs;
};

// Lets main() block until the manager reports the end of all tasks. A QEventLoop needs the
// application object, so create this after QCoreApplication; quit() acts only on a loop that is
// already running.
class EndWaiter : public IM_ConvertTaskManagerDelegate {
public:
    QEventLoop loop;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override { loop.quit(); }
};

// Leaves width and height to the caller, since they depend on the source.
tagEncodeParamEx mp4Record(int audioKbps)
{
    tagEncodeParamEx record;
    record.containerFourCC = QVFourCC("MMP4");
    record.video.fourCC = QVFourCC("H264");
    record.video.frameRate = 30.0;
    record.video.bitRate = 0; // CRF 23
    record.audio.fourCC = QVFourCC("AAC ");
    record.audio.sampleRate = 48000;
    record.audio.channels = 2;
    // Kilobits to bits per second: the default 160 becomes 160000.
    record.audio.bitRate = audioKbps * 1000;
    return record;
}

// Answers null, with the reason on stderr, when the source cannot be probed or holds no program;
// otherwise the first program becomes the item.
std::shared_ptr<IM_ConvertTask> makeTask(const QString& source, const QString& output, const Options& options)
{
    QString error;
    const auto info = QVMediaFileInfo::create(source, 0, &error);
    if (!info || info->programInfos().empty()) {
        std::fprintf(stderr, "convert_driver: %s cannot be read: %s\n", qPrintable(source), qPrintable(error));
        return nullptr;
    }
    auto item = std::make_shared<IM_MediaItem>(info->programInfos().front(), info);
    tagEncodeParamEx record = mp4Record(options.audioKbps);
    // The output keeps the size of the source.
    record.video.width = item->width();
    record.video.height = item->height();
    item->setEncodeParam(&record);
    if (options.copy) {
        item->mediaInfo()->bVideoCopied = 1;
        item->mediaInfo()->bAudioCopied = 1;
    }
    // The empty delegate means no callbacks per task; main() reads each task's state and error
    // text once all have ended.
    return Velmora::createConvertTask(item, output, std::weak_ptr<IM_ConvertTaskDelegate>(), true);
}

bool parse(const QStringList& arguments, Options& options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        bool ok = true;
        // An option that comes last, without its value, fails this test and falls through to the
        // "--" branch, which rejects it.
        if (argument == QLatin1String("--limit") && i + 1 < arguments.size()) {
            options.limit = arguments[++i].toInt(&ok);
        } else if (argument == QLatin1String("--audio-kbps") && i + 1 < arguments.size()) {
            options.audioKbps = arguments[++i].toInt(&ok);
        } else if (argument == QLatin1String("--copy")) {
            options.copy = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            ok = false;
        } else {
            options.pairs << argument;
        }
        if (!ok) {
            return false;
        }
    }
    // Three paths leave an output missing and are refused, as are no paths and a limit of 0.
    return !options.pairs.isEmpty() && options.pairs.size() % 2 == 0 && options.limit >= 1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEngine::useBuildEngine(CONVERT_DRIVER_RESOURCES, CONVERT_DRIVER_WORKER);
    QCoreApplication app(argc, argv);
    Options options;
    if (!parse(app.arguments(), options)) {
        std::fprintf(stderr, "usage: bench_convert_driver [--limit N] [--copy] [--audio-kbps K] SOURCE OUTPUT "
                             "[SOURCE OUTPUT...]\n");
        // 2 marks a wrong command line, 1 a failure in setup or conversion.
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    // Deleted with its contents when main() returns, so it outlives the tasks.
    QTemporaryDir custom;
    if (!BenchEngine::loadCatalogue(custom.path(), "convert_driver")) {
        return 1;
    }

    auto waiter = std::make_shared<EndWaiter>();
    auto manager = Velmora::createConvertTaskManager(waiter);
    manager->setMaxNumOfConvTasks(options.limit);
    for (int i = 0; i < options.pairs.size(); i += 2) {
        const auto task = makeTask(options.pairs[i], options.pairs[i + 1], options);
        // One unreadable source ends the program before start() is called, even if earlier pairs
        // were fine.
        if (!task) {
            return 1;
        }
        manager->addTask(task);
    }
    manager->start();
    // Runs the event loop here until the waiter's callback quits it; the states below are final
    // only after that.
    waiter->loop.exec();
    int failed = 0;
    for (const auto& task : manager->tasks()) {
        // Any state other than succeeded counts as a failure, and every such task is listed before
        // the exit code is chosen.
        if (task->state() != ConvertTaskStateSucceeded) {
            std::fprintf(stderr, "convert_driver: %s failed: %s\n", qPrintable(task->outputFile()),
                         qPrintable(task->errorText()));
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
