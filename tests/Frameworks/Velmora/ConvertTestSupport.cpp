/*
 * Makes source media, runs a conversion to its end and reads the result back. A typical test calls
 * ffmpeg, then probed, gives the item a record through mp4Record or applyFormat, calls convert,
 * and inspects the output with ffprobe, streamOfType and duration. Failures come back as values
 * (false, null, a failed state, an empty object) and not as test failures, so the caller has to
 * assert on them.
 */
#include "ConvertTestSupport.h"

#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_CheckEncodeParam.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace ConvertTestSupport {

namespace {

// Turns the task's end message into a flag that convert can poll.
class EndWatcher : public IM_ConvertTaskDelegate {
public:
    bool ended = false;
    void mediaConvertEndTask(IM_ConvertTask&) override { ended = true; }
};

} // namespace

tagEncodeParamEx mp4Record(int width, int height, double rate)
{
    tagEncodeParamEx param;
    param.containerFourCC = QVFourCC("MMP4");
    param.video.fourCC = QVFourCC("H264");
    param.video.width = width;
    param.video.height = height;
    param.video.frameRate = rate;
    param.video.bitRate = 400000;
    param.audio.fourCC = QVFourCC("AAC ");
    param.audio.sampleRate = 44100;
    param.audio.channels = 2;
    param.audio.bitRate = 128000;
    return param;
}

std::shared_ptr<IM_MediaItem> probed(const QString& path)
{
    const auto info = QVMediaFileInfo::create(path);
    // A file that opens but holds no program also gives null, so the first program is read only
    // when there is one. The item receives the file info together with the program.
    return info && !info->programInfos().empty() ? std::make_shared<IM_MediaItem>(info->programInfos()[0], info)
                                                 : nullptr;
}

QString outputFolder(const QString& name)
{
    const QString path = TestHome::path() + QStringLiteral("/out-") + name;
    QDir().mkpath(path);
    return path;
}

QStringList folderEntries(const QString& folder)
{
    // Subfolders are left out, and a folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

ConvertTaskState convert(const std::shared_ptr<IM_MediaItem>& item, const QString& output, QString* error,
                         const std::shared_ptr<IM_ConvertTaskDelegate>& listener,
                         const std::function<void(IM_ConvertTask&)>& prepare)
{
    // The task converts with the shared catalogue, made as the application makes it at start.
    if (!formats()) {
        // The early returns here and below leave `error` as the caller passed it, so a failed
        // state can come with an empty text.
        return ConvertTaskStateFailed;
    }
    auto watcher = std::make_shared<EndWatcher>();
    auto task = Velmora::createConvertTask(item, output, watcher, true);
    if (!task) {
        return ConvertTaskStateFailed;
    }
    // Added before the start so that the listener misses no message of the run.
    if (listener) {
        task->addDelegate(listener);
    }
    if (prepare) {
        prepare(*task);
    }
    task->start();
    // The end message decides, not the state. After 60 seconds without one the task is cancelled,
    // so that it does not run on into the next test.
    if (!TestWait::until([&] { return watcher->ended; }, 60000)) {
        task->syncCancel();
        return ConvertTaskStateFailed;
    }
    if (error) {
        *error = task->errorText();
    }
    return task->state();
}

EncFormatMgr* formats()
{
    // The custom formats are looked up in the test's home, which keeps a user's own formats out of
    // the results.
    return EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                       TestHome::path() + QLatin1Char('/') + kCustomFormatFileName);
}

void applyFormat(IM_MediaItem& item, const FormatItem& format)
{
    // Works on a copy of the item's record, so the item changes only at setEncodeParam below, and
    // whatever the format does not set keeps the item's value.
    tagEncodeParamEx param = *item.encodeParam();
    format.getDefaultSettings(&param);
    const tagMediaInfo& source = *item.mediaInfo();
    if (param.EncAutoFlag & kEncAutoSize) {
        param.video.width = source.srcWidth;
        param.video.height = source.srcHeight;
    }
    // An unknown source value, zero, leaves the format's own in place: with a preset of 30, a
    // source rate of 25 gives 25 and a source rate of 0 keeps 30. The sample rate and channels
    // follow the same rule.
    if ((param.EncAutoFlag & kEncAutoFrameRate) && source.srcFrameRate > 0) {
        param.video.frameRate = source.srcFrameRate;
    }
    if (param.EncAutoFlag & kEncAutoVbr) {
        param.video.bitRate = 0;
    }
    if ((param.EncAutoFlag & kEncAutoSampleRate) && source.audioSampleRate > 0) {
        param.audio.sampleRate = source.audioSampleRate;
    }
    if ((param.EncAutoFlag & kEncAutoChannels) && source.audioChannels > 0) {
        param.audio.channels = source.audioChannels;
    }
    if (param.EncAutoFlag & kEncAutoAbr) {
        param.audio.bitRate = 0;
    }
    // Has to come after the source's values are copied in, or they would reach the item unchecked.
    IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(&param);
    item.setEncodeParam(&param);
    item.setFormatId(format.iD());
}

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    // Without -y ffmpeg would refuse or ask when an earlier test left the same file behind.
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error")} << arguments);
    // The wait also fails when the tool cannot be started or takes over a minute; in the latter
    // case the QProcess destructor kills it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

QJsonObject ffprobe(const QString& path, const QStringList& extra)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                              QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams")}
                      << extra << path);
    // The result is not looked at: output that is missing or cut off does not parse, and the
    // document then yields an empty object.
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject streamOfType(const QJsonObject& probe, const QString& type)
{
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type) {
            return stream.toObject();
        }
    }
    return {};
}

double duration(const QJsonObject& stream)
{
    // ffprobe writes durations as JSON strings such as "10.000000", so the text is converted; a
    // stream without one gives 0.
    return stream.value(QStringLiteral("duration")).toString().toDouble();
}

double difference(const QImage& a, const QImage& b)
{
    // Scaling ignores the aspect ratio, so pictures of different sizes can be compared sample by
    // sample.
    const QImage x = a.scaled(64, 48).convertToFormat(QImage::Format_RGB888);
    const QImage y = b.scaled(64, 48).convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int i = 0; i < x.width() * 3; ++i) {
            sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
        }
    }
    // The mean runs over 64 × 48 × 3 = 9216 samples: if only red differs, by 30 everywhere, the
    // result is 10.
    return sum / (x.width() * x.height() * 3);
}

} // namespace ConvertTestSupport
