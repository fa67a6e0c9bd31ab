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
    ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);

    const QJsonObject probe = ffprobe(output);
    const double video = duration(streamOfType(probe, QStringLiteral("video")));
    const double audio = duration(streamOfType(probe, QStringLiteral("audio")));
    EXPECT_GT(video, 2.0);
    EXPECT_LT(video, 8.0);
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
