/*
 * Sends one edited clip through the two ways of making a picture and compares the results. The
 * preview side sets the edits through the player, waits until they are drawn and saves a snapshot.
 * The conversion side builds a job from the same item, runs it and reads back the frame at the
 * same second. The item is what the two halves share, so an edit that did not reach it would show
 * as a difference between the pictures.
 */
#include "support/LumivarFixtures.h"
#include "Platform/AppPaths.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVFrameGrabber.h"
#include "Velmora/ConvertJobBuilder.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/TranscodePipeline.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two seconds of colour bars at 160×120 and 25 pictures a second, with a tone for the sound track.
// The bars give the brightness and saturation edits something to change, and 1.0 s lies in the
// middle, away from both ends. The caller takes an empty path as failure.
QString colourClip()
{
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("lumivar-colour-bars.mp4"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("smptebars=s=160x120:r=25:d=2"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=2"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
}

} // namespace

// The preview's snapshot and the engine's frame of the same item and time: crop, turn, colour,
// watermark and burnt subtitle in both, through the one graph.
TEST(IM_EffectPlayerOutput, ThePreviewSnapshotIsTheFrameTheEngineWrites)
{
    const QString clip = colourClip();
    ASSERT_FALSE(clip.isEmpty());
    QTemporaryDir folder;
    const QString mark = folder.filePath(QStringLiteral("mark.png"));
    QImage markImage(40, 30, QImage::Format_ARGB32);
    markImage.fill(QColor(255, 0, 0));
    ASSERT_TRUE(markImage.save(mark));
    const QString subtitle = folder.filePath(QStringLiteral("line.srt"));
    {
        // The inner block ends the file's life before the subtitle is used, which flushes and
        // closes it. Its one cue spans the whole clip, so it is on screen at 1.0 s.
        QFile file(subtitle);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:00:02,000\nLINE\n\n");
    }

    QWidget output;
    output.resize(120, 120);
    QWidget original;
    original.resize(160, 120);
    IM_EffectPlayer player(QRectF(0, 0, 120, 120), &output, QRectF(0, 0, 160, 120), &original);
    player.setSilentMode(true);
    auto item = LumivarFixtures::probed(clip);
    tagEncodeParamEx param;
    param.containerFourCC = QVFourCC("MMP4");
    param.video.fourCC = QVFourCC("H264");
    // The size matches the crop set below: 140 - 20 = 120 wide and 120 high. A square stays
    // 120×120 after a quarter turn, so no scaling or bars come between the two pictures.
    param.video.width = 120;
    param.video.height = 120;
    param.video.frameRate = 25.0;
    param.video.bitRate = 2000000;
    param.audio.fourCC = QVFourCC("AAC ");
    param.audio.sampleRate = 44100;
    param.audio.channels = 2;
    param.audio.bitRate = 128000;
    item->setEncodeParam(&param);
    player.setMediaItem(item);
    ASSERT_TRUE(LumivarFixtures::waitForPicture(*player.playback()));

    // Every edit through the player's own setters, as the panes make them.
    player.setCropRect(tagRECT{20, 0, 140, 120});
    player.rotateLeft();
    player.setBrightness(20);
    player.setSaturation(-40);
    player.setWatermarkImagePath(mark);
    player.setWatermarkType(1);
    player.setWatermarkRect(tagRECT{60, 60, 120, 120});
    // The path goes into the list first, because index 0 chooses from that list.
    item->externalSubtitlePathArray() << subtitle;
    player.setExternalSubtitleIndex(0);
    player.seekRealPlayTime(1.0);
    player.updateIfNotPlay();
    // The snapshot has to wait for the edits as well as for a picture; taken earlier, it could
    // show the clip with some of them still outstanding.
    ASSERT_TRUE(TestWait::until([&] { return !player.hasPendingEdit(); }, 10000));
    ASSERT_TRUE(LumivarFixtures::waitForPicture(*player.playback()));
    const QString snapshot = folder.filePath(QStringLiteral("preview.jpg"));
    ASSERT_TRUE(player.snapToFile(snapshot, 1));
    const QImage preview(snapshot);
    ASSERT_EQ(preview.size(), QSize(120, 120));

    QString error;
    // The custom format file is named in the temporary folder, where the test puts none, so
    // formats saved on the machine do not affect the job.
    const EncFormatMgr formats(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                               folder.filePath(kCustomFormatFileName));
    ConvertJobBuilder::Options options;
    options.formats = &formats;
    const auto job = ConvertJobBuilder::build(*item, folder.filePath(QStringLiteral("out.mp4")), options, &error);
    ASSERT_TRUE(job) << qPrintable(error);
    TranscodeControl control;
    ASSERT_EQ(TranscodePipeline::run(*job, control, {}, &error), TranscodePipeline::Result::Succeeded)
        << qPrintable(error);
    ConvertJobBuilder::discard(*job);
    const QImage written = QVFrameGrabber::grab(job->temporaryFile, 1.0);
    ASSERT_EQ(written.size(), QSize(120, 120));

    // Equality is not asked for, because the snapshot went through JPEG and the written frame
    // through H.264, and both lose a little.
    EXPECT_LT(LumivarFixtures::meanDifference(preview, written), 8.0);
    // The edits are there at all: the mark's corner is red, and the picture is not the plain source.
    const QColor corner = preview.pixelColor(100, 100);
    // The point (100, 100) lies inside the mark's 60 to 120 square. Without this check, two
    // pictures that both lacked the mark would still agree with each other.
    EXPECT_GT(corner.red(), 180);
    EXPECT_LT(corner.green(), 90);
    // The copy takes the same 120×120 part of the source as the crop, so the difference comes from
    // the other edits and not from a different size or cut.
    const QImage plain = QVFrameGrabber::grab(clip, 1.0).copy(20, 0, 120, 120);
    EXPECT_GT(LumivarFixtures::meanDifference(preview, plain), 20.0);
}
