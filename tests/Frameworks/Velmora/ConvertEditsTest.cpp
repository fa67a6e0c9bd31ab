/*
 * Makes small fixture files, puts edits on the items probed from them (trim sections, crop, turn,
 * watermark, merged children), converts them and judges the written file, not the item. In each
 * test the encode record and the edits or copy flags go onto the items before the conversion runs.
 * The expected sizes, lengths and colours are worked out by hand from the fixture and the edit.
 * All outputs land in one folder under the test home, so a new test needs a file name of its own.
 */
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVFrameGrabber.h"
#include "Questrel/TrimSection.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

// Whole conversions of edited items through the engine's public entry points, each output read
// back with ffprobe or decoded again.
using namespace ConvertTestSupport;

namespace {

// Counts the per-file finish messages of one task; the merge test uses it because a single task
// there works through two children.
class FileCounter : public IM_ConvertTaskDelegate {
public:
    int filesDone = 0;
    void mediaConvertFinishOneFile(IM_ConvertTask&) override { ++filesDone; }
};

QString outputPath(const QString& name)
{
    const QString folder = TestHome::path() + QStringLiteral("/edits");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Lossy encoding shifts colours, so each channel may be off by up to 39. Against Qt::green (0,
// 255, 0) a pixel of (12, 230, 9) passes, while (0, 215, 0) is off by exactly 40 and fails.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

} // namespace

TEST(ConvertEdits, TrimSectionsFollowListOrderWithSoundAndPictureInStep)
{
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 4.0);
    ASSERT_FALSE(source.isEmpty());
    auto item = probed(source);
    ASSERT_TRUE(item);
    const tagEncodeParamEx param = mp4Record(160, 120);
    item->setEncodeParam(&param);
    // Clearing the list first makes the two sections below the whole selection, so 1.0 + 1.0 = 2.0
    // seconds is the length to expect.
    item->removeAllTrimSections();
    item->addTrimSection(std::make_shared<TrimSection>(2.5, 1.0)); // the later stretch first
    item->addTrimSection(std::make_shared<TrimSection>(0.5, 1.0));
    const QString output = outputPath(QStringLiteral("trimmed.mp4"));
    QString error;
    ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);

    const QJsonObject probe = ffprobe(output);
    const double video = duration(streamOfType(probe, QStringLiteral("video")));
    const double audio = duration(streamOfType(probe, QStringLiteral("audio")));
    EXPECT_NEAR(video, 2.0, 0.12);
    EXPECT_NEAR(audio, 2.0, 0.12);
    // Each stream may miss 2.0 by 0.12, which alone would let them drift 0.24 apart, so they are
    // also compared with each other.
    EXPECT_NEAR(video, audio, 0.1);

    // The output opens with the later stretch.
    const QImage first = QVFrameGrabber::grab(output, 0.3);
    ASSERT_FALSE(first.isNull());
    // Output time 0.3 falls inside the first listed section: 2.5 + 0.3 = 2.8 in the source. Had
    // the sections been sorted by time, it would show 0.5 + 0.3 = 0.8 instead.
    const double toLater = difference(first, QVFrameGrabber::grab(source, 2.8));
    const double toEarlier = difference(first, QVFrameGrabber::grab(source, 0.8));
    EXPECT_LT(toLater, toEarlier);
}

TEST(ConvertEdits, CropTurnAndWatermarkShowInTheOutput)
{
    // Top half red, bottom half blue.
    MediaFixtures::Request request;
    request.audio = false;
    request.size = {160, 120};
    request.seconds = 1.0;
    request.outputArguments = {QStringLiteral("-vf"),
                               QStringLiteral("drawbox=x=0:y=0:w=iw:h=ih/2:color=red:t=fill,"
                                              "drawbox=x=0:y=ih/2:w=iw:h=ih/2:color=blue:t=fill")};
    const QString source = MediaFixtures::make(request);
    ASSERT_FALSE(source.isEmpty());
    auto item = probed(source);
    ASSERT_TRUE(item);
    tagEncodeParamEx param = mp4Record(120, 160);
    param.AudioDisable = 1;
    item->setEncodeParam(&param);

    // Crop away the right quarter, then turn clockwise: red lands on the right, blue on the left.
    const tagRECT crop{0, 0, 120, 120};
    // Of the 160 by 120 picture the left 120 columns stay, a square, so the turn does not change
    // its shape.
    item->setCropRect(&crop);
    tagRotationData turn;
    turn.quarterTurns = 1;
    item->setRotation(&turn);

    // A green watermark in the top left corner.
    const QString mark = TestHome::path() + QStringLiteral("/mark.png");
    QImage green(40, 40, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(mark));
    item->setEnableWatermark(true);
    item->setUseImageWatermark(true);
    item->watermarkEffect()->imagePath = mark;
    item->watermarkEffect()->opacity = 100;
    // The rect is in fractions: a quarter of 120 and a fifth of 160 give 30 by 32 pixels, so the
    // sample at (10, 10) falls inside the mark and the two samples at height 120 stay clear of it.
    item->watermarkEffect()->rect = QRectF(0.0, 0.0, 0.25, 0.2);

    const QString output = outputPath(QStringLiteral("edited.mp4"));
    QString error;
    ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);
    const QJsonObject video = streamOfType(ffprobe(output), QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 120);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 160);

    const QImage frame = QVFrameGrabber::grab(output, 0.5);
    ASSERT_EQ(frame.size(), QSize(120, 160));
    EXPECT_TRUE(near(frame.pixelColor(10, 10), Qt::green));
    EXPECT_TRUE(near(frame.pixelColor(20, 120), Qt::blue));
    EXPECT_TRUE(near(frame.pixelColor(100, 120), Qt::red));
}

TEST(ConvertEdits, StreamCopyIsTakenWhenAllowedAndRefusedWhenAnEditApplies)
{
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 2.0);
    ASSERT_FALSE(source.isEmpty());
    const QJsonObject sourceVideo = streamOfType(ffprobe(source), QStringLiteral("video"));

    // Runs the same conversion with or without a crop and returns the output's video stream. It
    // uses EXPECT checks throughout, because the ASSERT macros return without a value and this
    // lambda has to return an object.
    const auto run = [&](bool cropped, const QString& name) {
        auto item = probed(source);
        EXPECT_TRUE(item);
        tagEncodeParamEx param = mp4Record(160, 120);
        param.containerFourCC = QVFourCC("MMKV");
        item->setEncodeParam(&param);
        // Both runs set the copy flags, which leaves the crop as the only difference between them.
        item->mediaInfo()->bVideoCopied = 1;
        item->mediaInfo()->bAudioCopied = 1;
        if (cropped) {
            const tagRECT crop{0, 0, 80, 120};
            item->setCropRect(&crop);
        }
        const QString output = outputPath(name);
        QString error;
        EXPECT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);
        return streamOfType(ffprobe(output), QStringLiteral("video"));
    };

    // Copied: the source's own stream, bit for bit in its parameters.
    const QJsonObject copied = run(false, QStringLiteral("copied.mkv"));
    EXPECT_EQ(copied.value(QStringLiteral("codec_name")), sourceVideo.value(QStringLiteral("codec_name")));
    EXPECT_EQ(copied.value(QStringLiteral("profile")), sourceVideo.value(QStringLiteral("profile")));
    EXPECT_EQ(copied.value(QStringLiteral("width")).toInt(), 160);
    // A crop asks for new pictures whatever the copy flags say.
    const QJsonObject encoded = run(true, QStringLiteral("cropped.mkv"));
    // A copy would be 160 wide as well, so this only shows that the half-width crop is brought to
    // the record's size; the picture comparison below is what rules out a copy.
    EXPECT_EQ(encoded.value(QStringLiteral("width")).toInt(), 160);
    const QImage frame = QVFrameGrabber::grab(outputPath(QStringLiteral("cropped.mkv")), 0.5);
    const QImage original = QVFrameGrabber::grab(source, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(difference(frame, original), 10.0);
}

TEST(ConvertEdits, MergedUnlikeChildrenBecomeOneFileAtTheParentsSettings)
{
    const QString first = MediaFixtures::videoWithAudio({160, 120}, 1.0);
    MediaFixtures::Request request;
    request.size = {320, 240};
    request.frameRate = 30;
    request.seconds = 1.5;
    const QString second = MediaFixtures::make(request);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    auto a = probed(first);
    auto b = probed(second);
    ASSERT_TRUE(a && b);
    auto parent = std::make_shared<IM_MediaItem>(*a->mediaInfo(), kMediaTypeFile);
    parent->addChild(a);
    parent->addChild(b);
    const tagEncodeParamEx param = mp4Record(176, 144, 25.0);
    parent->setEncodeParam(&param);
    a->setEncodeParam(&param);
    b->setEncodeParam(&param);
    // Copying is allowed on both children, yet neither is 176 by 144, so the merge has to encode
    // them to meet the record.
    a->mediaInfo()->bVideoCopied = b->mediaInfo()->bVideoCopied = 1;

    auto watcher = std::make_shared<FileCounter>();
    const QString output = outputPath(QStringLiteral("merged.mp4"));
    QString error;
    ASSERT_EQ(convert(parent, output, &error, watcher), ConvertTaskStateSucceeded) << qPrintable(error);
    // One message for each child, although a single output is written.
    EXPECT_EQ(watcher->filesDone, 2);
    const QJsonObject probe = ffprobe(output);
    const QJsonObject video = streamOfType(probe, QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 176);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 144);
    EXPECT_EQ(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("25/1"));
    EXPECT_NEAR(duration(video), 2.5, 0.15);
    EXPECT_NEAR(duration(streamOfType(probe, QStringLiteral("audio"))), 2.5, 0.15);
}
