#include "Questrel/ID3Info.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFrameGrabber.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

// Conversions of files as people have them: cut short, turned, with cover art, and two queued to
// one output.
using namespace ConvertTestSupport;

namespace {

QString folder()
{
    const QString path = TestHome::path() + QStringLiteral("/real");
    QDir().mkpath(path);
    return path;
}

// Where the bright (> 200) pixels of `image` lie.
QRect brightArea(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QRect area;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] > 200) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

int grey(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

// An MP4 whose index is in front but whose media data stops halfway converts what is there:
// picture and sound end together where the data ends, not at the length the index claims.
TEST(ConvertRealSources, CutShortFileEndsWhereItsDataEnds)
{
    const QString whole = folder() + QStringLiteral("/whole.mp4");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264", "-preset", "ultrafast",
                        "-c:a", "aac", "-movflags", "+faststart", whole}));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString cut = folder() + QStringLiteral("/cut.mp4");
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(file.read(file.size() / 2));
    half.close();

    auto item = probed(cut);
    ASSERT_TRUE(item);
    ASSERT_NEAR(item->length(), 10.0, 0.1); // the index still claims the whole length
    const tagEncodeParamEx param = mp4Record(160, 120);
    item->setEncodeParam(&param);
    const QString output = folder() + QStringLiteral("/cut-out.mp4");
    QString error;
    // The task says where the data ended, for the user to be told.
    struct EndNote : IM_ConvertTaskDelegate {
        double dataEnd = -2.0;
        void mediaConvertEndTask(IM_ConvertTask& task) override { dataEnd = task.sourceDataEnd(0); }
    };
    const auto note = std::make_shared<EndNote>();
    ASSERT_EQ(convert(item, output, &error, note), ConvertTaskStateSucceeded) << qPrintable(error);

    const QJsonObject probe = ffprobe(output);
    const double video = duration(streamOfType(probe, QStringLiteral("video")));
    const double audio = duration(streamOfType(probe, QStringLiteral("audio")));
    EXPECT_GT(video, 2.0);
    EXPECT_LT(video, 8.0);
    EXPECT_NEAR(note->dataEnd, video, 0.3);
    EXPECT_NEAR(audio, video, 0.05); // within about a frame
    const double container =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_LT(container, video + 0.1);
}

struct ShapeCase {
    const char* name;
    bool portrait; // the landscape picture turned by its display matrix
    QRect picture; // where the fitted picture lands in the 1920×1080 output
};

class FixedSizeShape : public ::testing::TestWithParam<ShapeCase> {};

// A source of another shape than a fixed-size preset keeps its shape: fitted inside and padded
// with black, its circle still round.
TEST_P(FixedSizeShape, KeepsThePictureShapeInsideThePresetSize)
{
    const ShapeCase& c = GetParam();
    // Grey with a white circle, 4:3.
    const QString drawn = folder() + QStringLiteral("/circle.mp4");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                        "color=c=gray:size=320x240:rate=25:duration=1,format=yuv420p,"
                        "geq=lum='if(lt(hypot(X-W/2,Y-H/2),80),235,128)':cb=128:cr=128",
                        "-c:v", "libx264", "-preset", "ultrafast", drawn}));
    QString source = drawn;
    if (c.portrait) {
        // The encoder ignores the tag; a stream copy stores it as the display matrix.
        source = folder() + QStringLiteral("/portrait.mp4");
        ASSERT_TRUE(ffmpeg({"-i", drawn, "-c", "copy", "-metadata:s:v:0", "rotate=90", source}));
    }
    auto item = probed(source);
    ASSERT_TRUE(item);
    EncFormatMgr* manager = formats();
    ASSERT_TRUE(manager && manager->isLoaded());
    const auto preset = manager->formatItemForID(300); // a phone preset of 1920×1080
    ASSERT_TRUE(preset);
    applyFormat(*item, *preset);
    ASSERT_EQ(item->encodeParam()->video.width, 1920);
    ASSERT_EQ(item->encodeParam()->video.height, 1080);

    const QString output = folder() + QStringLiteral("/%1.mp4").arg(QLatin1String(c.name));
    QString error;
    ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);
    const QImage frame = QVFrameGrabber::grab(output, 0.5);
    ASSERT_EQ(frame.size(), QSize(1920, 1080));

    // Black bars beside the picture, the picture's grey inside it.
    EXPECT_LT(grey(frame, c.picture.left() / 2, 540), 30);
    EXPECT_LT(grey(frame, (c.picture.right() + 1920) / 2, 540), 30);
    EXPECT_NEAR(grey(frame, c.picture.left() + 20, c.picture.top() + 20), 128, 30);
    EXPECT_NEAR(grey(frame, c.picture.right() - 20, c.picture.bottom() - 20), 128, 30);
    const QRect circle = brightArea(frame);
    ASSERT_FALSE(circle.isEmpty());
    EXPECT_NEAR(double(circle.width()) / circle.height(), 1.0, 0.05);
    EXPECT_NEAR(circle.center().x(), 960, 8);
    EXPECT_NEAR(circle.center().y(), 540, 8);
}

INSTANTIATE_TEST_SUITE_P(Sources, FixedSizeShape,
                         ::testing::Values(ShapeCase{"FourThree", false, QRect(240, 0, 1440, 1080)},
                                           ShapeCase{"Portrait", true, QRect(555, 0, 810, 1080)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CoverCase {
    const char* name;
    int32_t formatId;
    const char* extension;
    bool explicitArtwork;     // the item's tags name a picture of their own
    const char* pictureCodec; // what the output's picture is
};

class CoverArt : public ::testing::TestWithParam<CoverCase> {};

// The source's cover goes to the output wherever the container takes one; a picture the item's
// tags name wins over it.
TEST_P(CoverArt, ReachesTheOutput)
{
    const CoverCase& c = GetParam();
    const QString source = folder() + QStringLiteral("/covered.mp3");
    ASSERT_TRUE(ffmpeg({"-f",
                        "lavfi",
                        "-i",
                        "sine=frequency=440:duration=1",
                        "-f",
                        "lavfi",
                        "-i",
                        "color=c=red:size=64x64:duration=1",
                        "-map",
                        "0:a",
                        "-map",
                        "1:v",
                        "-frames:v",
                        "1",
                        "-c:a",
                        "libmp3lame",
                        "-c:v",
                        "mjpeg",
                        "-disposition:v",
                        "attached_pic",
                        "-id3v2_version",
                        "3",
                        "-metadata",
                        "title=Covered",
                        source}));
    auto item = probed(source);
    ASSERT_TRUE(item);
    if (c.explicitArtwork) {
        const QString own = folder() + QStringLiteral("/own.png");
        QImage blue(32, 32, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(own));
        item->id3Info()->picturePath = own;
    }
    EncFormatMgr* manager = formats();
    ASSERT_TRUE(manager && manager->isLoaded());
    const auto format = manager->formatItemForID(c.formatId);
    ASSERT_TRUE(format);
    applyFormat(*item, *format);
    const QString output = folder() + QStringLiteral("/cover-out.") + QLatin1String(c.extension);
    QString error;
    ASSERT_EQ(convert(item, output, &error, nullptr, [](IM_ConvertTask& task) { task.setSupportMetadata(true); }),
              ConvertTaskStateSucceeded)
        << qPrintable(error);

    const QJsonObject probe = ffprobe(output);
    // Matroska's picture attachment reads back as an attached picture too.
    QJsonObject picture;
    for (const QJsonValue& value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() == 1) {
            picture = stream;
        }
    }
    ASSERT_FALSE(picture.isEmpty()) << "no picture in the output";
    EXPECT_EQ(picture.value(QStringLiteral("codec_name")).toString().toStdString(), c.pictureCodec);
    const QString title = probe.value(QStringLiteral("format"))
                              .toObject()
                              .value(QStringLiteral("tags"))
                              .toObject()
                              .value("title")
                              .toString();
    EXPECT_EQ(title.toStdString(), "Covered");
}

INSTANTIATE_TEST_SUITE_P(Containers, CoverArt,
                         ::testing::Values(CoverCase{"Mp3", 202, "mp3", false, "mjpeg"},
                                           CoverCase{"M4a", 209, "m4a", false, "mjpeg"},
                                           CoverCase{"Mkv", 65, "mkv", false, "mjpeg"},
                                           CoverCase{"Flac", 213, "flac", false, "mjpeg"},
                                           CoverCase{"OwnPictureWins", 202, "mp3", true, "png"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class Outcomes : public IM_ConvertTaskDelegate {
public:
    int ended = 0;
    void mediaConvertEndTask(IM_ConvertTask&) override { ++ended; }
};

class EndAll : public IM_ConvertTaskManagerDelegate {
public:
    int count = 0;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override { ++count; }
};

class OneOutput : public ::testing::TestWithParam<int> {};

} // namespace

// Two tasks queued to one output file never both succeed, whether they run together or in turn.
TEST_P(OneOutput, TwoTasksToOneFileGiveOneSuccess)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = folder() + QStringLiteral("/short.mp4");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                        "sine=duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", source}));
    auto endAll = std::make_shared<EndAll>();
    auto outcomes = std::make_shared<Outcomes>();
    auto manager = Velmora::createConvertTaskManager(endAll);
    manager->setMaxNumOfConvTasks(GetParam());
    const QString output = folder() + QStringLiteral("/same.mp4");
    const tagEncodeParamEx param = mp4Record(160, 120);
    std::vector<std::shared_ptr<IM_ConvertTask>> tasks;
    for (int i = 0; i < 2; ++i) {
        auto item = probed(source);
        ASSERT_TRUE(item);
        item->setEncodeParam(&param);
        // The second spells the same file another way.
        const QString path = i == 0 ? output : folder() + QStringLiteral("/./same.mp4");
        tasks.push_back(Velmora::createConvertTask(item, path, outcomes, true));
        manager->addTask(tasks.back());
    }
    manager->start();
    ASSERT_TRUE(TestWait::until([&] { return endAll->count > 0; }, 60000));
    EXPECT_EQ(outcomes->ended, 2);
    EXPECT_EQ(tasks[0]->state(), ConvertTaskStateSucceeded) << qPrintable(tasks[0]->errorText());
    EXPECT_EQ(tasks[1]->state(), ConvertTaskStateFailed);
    EXPECT_EQ(tasks[1]->errorText().toStdString(), "Another conversion in the queue writes this file.");
    EXPECT_FALSE(ffprobe(output).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Limits, OneOutput, ::testing::Values(1, 2));

namespace {

// How much the rows of a picture disagree with the rows around them: high where two fields of
// different moments are woven together.
double combing(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0.0;
    for (int y = 1; y + 1 < grey.height(); ++y) {
        const uchar* above = grey.constScanLine(y - 1);
        const uchar* row = grey.constScanLine(y);
        const uchar* below = grey.constScanLine(y + 1);
        for (int x = 0; x < grey.width(); ++x) {
            sum += std::abs(2.0 * row[x] - above[x] - below[x]) / 2.0;
        }
    }
    return sum / (double(grey.width()) * (grey.height() - 2));
}

struct InterlacedCase {
    const char* name;
    int32_t deinterlace;    // the item's choice; 0: none
    const char* fieldOrder; // what the output says of its fields
};

class InterlacedSource : public ::testing::TestWithParam<InterlacedCase> {};

} // namespace

// A flagged interlaced transport stream is deinterlaced when the item asks for it; otherwise the
// output still says which field comes first, so a player can deinterlace it.
TEST_P(InterlacedSource, FieldsAreHandledAsTheItemAsks)
{
    const InterlacedCase& c = GetParam();
    const QString source = folder() + QStringLiteral("/interlaced.ts");
    // A bar crossing the picture fast: its edges comb wherever two fields are woven together.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                        "color=c=white:size=320x240:rate=50:duration=2[bg];color=c=black:size=40x240:rate=50[bar];"
                        "[bg][bar]overlay=x='mod(t*800,280)':y=0:shortest=1,tinterlace=interleave_top,fieldorder=tff",
                        "-f", "lavfi", "-i", "sine=duration=2", "-flags", "+ilme+ildct", "-top", "1", "-c:v",
                        "mpeg2video", "-b:v", "4M", "-c:a", "mp2", source}));
    auto item = probed(source);
    ASSERT_TRUE(item);
    const tagEncodeParamEx param = mp4Record(320, 240);
    item->setEncodeParam(&param);
    item->effect()->deinterlace = c.deinterlace;
    const QString output = folder() + QStringLiteral("/%1.mp4").arg(QLatin1String(c.name));
    QString error;
    ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);
    const QJsonObject video = streamOfType(ffprobe(output), QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("field_order")).toString().toStdString(), c.fieldOrder);
    const QImage before = QVFrameGrabber::grab(source, 1.0);
    const QImage after = QVFrameGrabber::grab(output, 1.0);
    ASSERT_FALSE(before.isNull() || after.isNull());
    const double combed = combing(before);
    const double result = combing(after);
    if (c.deinterlace != 0) {
        EXPECT_LT(result, combed / 2) << "source " << combed << ", output " << result;
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, InterlacedSource,
                         ::testing::Values(InterlacedCase{"Deinterlaced", 1, "progressive"},
                                           InterlacedCase{"KeptInterlaced", 0, "tt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pause of a few seconds in the middle of a conversion leaves picture and sound in step.
TEST(ConvertRealSources, PauseAndResumeKeepPictureAndSoundInStep)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = folder() + QStringLiteral("/long.mp4");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=15", "-f", "lavfi", "-i",
                        "sine=duration=15", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", source}));
    auto item = probed(source);
    ASSERT_TRUE(item);
    const tagEncodeParamEx param = mp4Record(320, 240);
    item->setEncodeParam(&param);
    const QString output = folder() + QStringLiteral("/paused.mp4");
    auto outcomes = std::make_shared<Outcomes>();
    auto task = Velmora::createConvertTask(item, output, outcomes, true);
    task->start();
    ASSERT_TRUE(TestWait::until([&] { return task->state() == ConvertTaskStateConverting; }, 30000));
    task->pause();
    TestWait::until([] { return false; }, 2500);
    EXPECT_EQ(task->state(), ConvertTaskStatePaused);
    task->resume();
    ASSERT_TRUE(TestWait::until([&] { return outcomes->ended > 0; }, 60000));
    ASSERT_EQ(task->state(), ConvertTaskStateSucceeded) << qPrintable(task->errorText());

    const QJsonObject probe = ffprobe(output);
    const double video = duration(streamOfType(probe, QStringLiteral("video")));
    const double audio = duration(streamOfType(probe, QStringLiteral("audio")));
    EXPECT_NEAR(video, 15.0, 0.1);
    EXPECT_NEAR(audio, video, 0.05);
}

// A transport stream whose timestamps jump by hours converts in seconds: the jump is closed up,
// never filled with copies of a picture or with silence.
TEST(ConvertRealSources, ATimestampJumpIsClosedUp)
{
    const QString first = folder() + QStringLiteral("/first.ts");
    const QString second = folder() + QStringLiteral("/second.ts");
    for (const QString& part : {first, second}) {
        QStringList arguments{"-f",   "lavfi",      "-i",   "testsrc=size=160x120:rate=25:duration=2",
                              "-f",   "lavfi",      "-i",   "sine=duration=2",
                              "-c:v", "mpeg2video", "-c:a", "mp2"};
        if (part == second) {
            arguments << "-output_ts_offset"
                      << "30000";
        }
        ASSERT_TRUE(ffmpeg(arguments << "-f"
                                     << "mpegts" << part));
    }
    const QString jumped = folder() + QStringLiteral("/jumped.ts");
    QFile out(jumped);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const QString& part : {first, second}) {
        QFile in(part);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        out.write(in.readAll());
    }
    out.close();

    auto item = probed(jumped);
    ASSERT_TRUE(item);
    ASSERT_GT(item->length(), 29000.0); // the jump is in the claimed length
    const tagEncodeParamEx param = mp4Record(160, 120);
    item->setEncodeParam(&param);
    const QString output = folder() + QStringLiteral("/jumped.mp4");
    QString error;
    ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);
    const QJsonObject probe = ffprobe(output);
    const double video = duration(streamOfType(probe, QStringLiteral("video")));
    const double audio = duration(streamOfType(probe, QStringLiteral("audio")));
    EXPECT_NEAR(video, 4.0, 0.3);
    EXPECT_NEAR(audio, video, 0.1);
}
