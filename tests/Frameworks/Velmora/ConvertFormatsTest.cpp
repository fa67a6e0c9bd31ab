/*
 * Converts fixtures into catalogue formats and checks the written files with ffprobe. The
 * parameterised test takes hand-written rows, one task each, and compares container, codecs, size,
 * length and stream count. The last test sends every catalogue item through one manager and takes
 * its expected codecs from the catalogue itself, so it finds formats that do not work, while only
 * the rows can notice a catalogue that promises the wrong thing. Both build an item from the first
 * program of the probed source, put the format's record on it with applyFormat and only then
 * create the task.
 */
#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_CheckEncodeParam.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using namespace ConvertTestSupport;

namespace {

// The source of every case: picture and sound, a few seconds, small so each case stays quick.
constexpr int kSourceWidth = 320;
constexpr int kSourceHeight = 240;
constexpr double kSourceSeconds = 3.0;

// One expected result. Zero and null values switch checks: a null video codec also lowers the
// expected stream count to 1, while the audio codec is compared in every case and must be set.
struct FormatCase {
    const char* name; // test name
    int32_t formatId;
    const char* title;      // the catalogue's title of that id, so a renumbered catalogue fails here
    const char* container;  // "mp4", "mov", "matroska", "webm", else ffprobe's format name
    const char* videoCodec; // nullptr: an audio format
    const char* audioCodec;
    int width; // 0: the source's size
    int height;
    const char* videoTag = nullptr; // checked when set
};

// GoogleTest looks this up by argument type, so it has to stay in the namespace of FormatCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

// Rows with a size of 0 by 0 expect 320 by 240 back; the last two demand the format's own size, so
// the picture has to be scaled.
const FormatCase kCases[] = {
    {"Mp4H264Aac", 47, "MP4", "mp4", "h264", "aac", 0, 0},
    {"HevcMp4", 54, "HEVC MP4", "mp4", "hevc", "aac", 0, 0, "hvc1"},
    {"Mkv", 65, "MKV", "matroska", "h264", "aac", 0, 0},
    {"WebmVp9Opus", 88, "WebM", "webm", "vp9", "opus", 0, 0},
    {"Avi", 71, "AVI", "avi", "mpeg4", "mp3", 0, 0},
    {"Wmv", 76, "WMV", "asf", "wmv2", "wmav2", 0, 0},
    {"MovProRes", 702, "ProRes 422", "mov", "prores", "pcm_s16le", 0, 0, "apcn"},
    {"Mp3", 202, "Standard Quality", "mp3", nullptr, "mp3", 0, 0},
    {"Flac", 213, "FLAC", "flac", nullptr, "flac", 0, 0},
    {"Wav", 212, "WAV", "wav", nullptr, "pcm_s16le", 0, 0},
    {"IPhone", 300, "iPhone 16 Series", "mp4", "h264", "aac", 1920, 1080},
    {"YouTube", 603, "HD 720P", "mp4", "h264", "aac", 1280, 720},
};

class EndRecorder : public IM_ConvertTaskDelegate {
public:
    bool ended = false;
    void mediaConvertEndTask(IM_ConvertTask&) override { ended = true; }
};

// ffprobe names the ISO and Matroska families alike; their first bytes tell them apart.
QString containerOf(const QString& path, const QJsonObject& probe)
{
    QFile file(path);
    // An unreadable file gives an empty head, which matches neither signature and falls through to
    // ffprobe's own name.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
    // In the ISO family bytes 4 to 7 hold ftyp, after a four-byte box size, and bytes 8 to 11 the
    // major brand; QuickTime's brand is qt with two trailing spaces.
    if (head.mid(4, 4) == "ftyp") {
        return head.mid(8, 4) == "qt  " ? QStringLiteral("mov") : QStringLiteral("mp4");
    }
    // Both Matroska and WebM open with this EBML mark; the document type that follows, within the
    // 64 bytes read, tells them apart.
    if (head.startsWith("\x1a\x45\xdf\xa3")) {
        return head.contains("webm") ? QStringLiteral("webm") : QStringLiteral("matroska");
    }
    return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
}

class EndAllRecorder : public IM_ConvertTaskManagerDelegate {
public:
    int endAll = 0;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override { ++endAll; }
};

// "codec_type,codec_name" lines of the video and audio streams, sorted.
QStringList streamCodecs(const QJsonObject& probe)
{
    QStringList found;
    // Other stream types are left out, but a second video or audio stream stays in the list and so
    // breaks the comparison. An H.264 and AAC file gives audio,aac then video,h264 after sorting.
    for (const QJsonValue& value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video") || type == QLatin1String("audio")) {
            found << type + QLatin1Char(',') + stream.value(QStringLiteral("codec_name")).toString();
        }
    }
    found.sort();
    return found;
}

class ConvertFormats : public ::testing::TestWithParam<FormatCase> {};

} // namespace

// A real file converts through the engine, as the application starts it, into the format with
// the container, codecs, picture size and length the format promises.
TEST_P(ConvertFormats, ConvertsARealFileIntoTheFormat)
{
    const FormatCase& c = GetParam();
    EncFormatMgr* manager = formats();
    ASSERT_TRUE(manager && manager->isLoaded()) << qPrintable(manager ? manager->loadError() : QString());
    const auto format = manager->formatItemForID(c.formatId);
    ASSERT_TRUE(format) << "no format " << c.formatId;
    ASSERT_EQ(format->title().toStdString(), c.title);

    const QString source = MediaFixtures::videoWithAudio({kSourceWidth, kSourceHeight}, kSourceSeconds);
    ASSERT_FALSE(source.isEmpty());
    QString error;
    const auto info = QVMediaFileInfo::create(source, 0, &error);
    ASSERT_TRUE(info && !info->programInfos().empty()) << qPrintable(error);
    auto item = std::make_shared<IM_MediaItem>(info->programInfos().front(), info);
    applyFormat(*item, *format);

    const QString folder = TestHome::path() + QStringLiteral("/formats");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString output = folder + QStringLiteral("/out") + format->formatExt();
    auto recorder = std::make_shared<EndRecorder>();
    auto task = Velmora::createConvertTask(item, output, recorder, true);
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(TestWait::until([&] { return recorder->ended; }, 240000));
    ASSERT_EQ(task->state(), ConvertTaskStateSucceeded) << qPrintable(task->errorText());

    const QJsonObject probe = ffprobe(output);
    EXPECT_EQ(containerOf(output, probe).toStdString(), c.container);
    const int streams = c.videoCodec ? 2 : 1;
    EXPECT_EQ(probe.value(QStringLiteral("streams")).toArray().size(), streams);
    if (c.videoCodec) {
        const QJsonObject video = streamOfType(probe, QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString().toStdString(), c.videoCodec);
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), c.width ? c.width : kSourceWidth);
        EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), c.height ? c.height : kSourceHeight);
        if (c.videoTag) {
            EXPECT_EQ(video.value(QStringLiteral("codec_tag_string")).toString().toStdString(), c.videoTag);
        }
    }
    const QJsonObject audio = streamOfType(probe, QStringLiteral("audio"));
    EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString().toStdString(), c.audioCodec);
    const double duration =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_NEAR(duration, kSourceSeconds, 0.25);
    // Nothing but the finished file is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(output).fileName()});
}

// The row's name becomes the last part of the test name, as in
// Catalogue/ConvertFormats.ConvertsARealFileIntoTheFormat/Mkv. GoogleTest allows only letters,
// digits and underscores there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Catalogue, ConvertFormats, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Every format the catalogue offers converts one second through the engine with its own record,
// at a small size wherever the format lets the size change.
TEST(ConvertFormatsAll, EveryOfferedFormatConvertsThroughTheEngine)
{
    EncFormatMgr* manager = formats();
    ASSERT_TRUE(manager && manager->isLoaded()) << qPrintable(manager ? manager->loadError() : QString());
    const auto catalogue = manager->catalogue();
    const QString source = MediaFixtures::videoWithAudio({176, 144}, 1.0);
    ASSERT_FALSE(source.isEmpty());
    QString error;
    const auto info = QVMediaFileInfo::create(source, 0, &error);
    ASSERT_TRUE(info && !info->programInfos().empty()) << qPrintable(error);
    const QString folder = TestHome::path() + QStringLiteral("/every");
    ASSERT_TRUE(QDir().mkpath(folder));

    auto managerRecorder = std::make_shared<EndAllRecorder>();
    auto queue = Velmora::createConvertTaskManager(managerRecorder);
    queue->setMaxNumOfConvTasks(8);
    struct Run {
        std::shared_ptr<FormatItem> format;
        std::shared_ptr<IM_ConvertTask> task;
        QStringList expected;
    };
    std::vector<Run> runs;
    for (const auto& format : catalogue->items()) {
        auto item = std::make_shared<IM_MediaItem>(info->programInfos().front(), info);
        applyFormat(*item, *format);
        tagEncodeParamEx param = *item->encodeParam();
        // The settings query takes a pointer it may write through, so it gets a scratch copy and
        // param keeps the format's own values.
        tagEncodeParamEx probe = param;
        // Shrinks only video records larger than 176 * 144 = 25344 pixels, and only where the
        // format allows a free size. The product is taken in 64 bits so a large frame cannot
        // overflow. Formats with a fixed size convert at that size.
        if (param.VideoDisable == 0 && format->getSettingsListsWithEncoderParam(&probe).customResolution &&
            int64_t(param.video.width) * param.video.height > 176 * 144) {
            const FormatCodecInfo* codec = catalogue->codec(param.video.fourCC);
            // A codec may have a smallest picture: a minimum width of 320 would win over 176. An
            // unknown codec counts as having no minimum.
            param.video.width = std::max(176, codec ? codec->minWidth : 0);
            param.video.height = std::max(144, codec ? codec->minHeight : 0);
            // The size was changed by hand, so the record goes through the checker before the item
            // receives it.
            IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(&param);
            item->setEncodeParam(&param);
        }
        Run run;
        run.format = format;
        if (param.VideoDisable == 0) {
            run.expected << QStringLiteral("video,") + catalogue->codec(param.video.fourCC)->codec;
        }
        const FormatCodecInfo* audio = catalogue->codec(param.audio.fourCC);
        // The codec can depend on the container: an entry for this container wins, and the codec's
        // usual name is the fallback.
        run.expected << QStringLiteral("audio,") + audio->containerEncoders.value(format->container(), audio->codec);
        run.expected.sort();
        // The format's id keeps the outputs apart, since formats can share an extension and up to
        // eight tasks write here at once.
        const QString output = QStringLiteral("%1/%2%3").arg(folder).arg(format->iD()).arg(format->formatExt());
        run.task = Velmora::createConvertTask(item, output, {}, true);
        ASSERT_TRUE(run.task);
        queue->addTask(run.task);
        runs.push_back(std::move(run));
    }
    // Without a lower bound a catalogue that came back nearly empty would pass this test.
    ASSERT_GE(runs.size(), 180u);
    queue->start();
    ASSERT_TRUE(TestWait::until([&] { return managerRecorder->endAll > 0; }, 280000));

    for (const Run& run : runs) {
        const QString label = QStringLiteral("%1 \"%2\"").arg(run.format->iD()).arg(run.format->title());
        if (run.task->state() != ConvertTaskStateSucceeded) {
            // Records the failure and moves on, so one broken format does not hide the results of
            // the rest.
            ADD_FAILURE() << qPrintable(label) << ": " << qPrintable(run.task->errorText());
            continue;
        }
        EXPECT_EQ(streamCodecs(ffprobe(run.task->outputFile())).join(QLatin1Char(' ')).toStdString(),
                  run.expected.join(QLatin1Char(' ')).toStdString())
            << qPrintable(label);
    }
}
