/*
 * These tests load short clips from the support helpers into a VideoMakerViewCtrl, then check what
 * the tab derives from the clip's length and size. Loading comes first: it sets slider ranges,
 * field maxima, the default duration and the size estimate, and a failed load puts the tab back to
 * empty. The typed start time goes through the text fields to the start slider and the preview.
 * Frame export goes through getGifArray, which writes numbered JPEGs into a temporary folder, and
 * the tests decode these again to check count, name and pixels.
 */
#include "MainModule/ToolBox/GIFMaker/VideoMakerViewCtrl.h"

#include "BasicModule/TimeScheduler/TimeLabelFormatter.h"

#include "GifMakerTestSupport.h"

#include "support/TestWait.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace GifMakerTestSupport;

namespace {

// Slider positions are whole numbers, kSliderScale to the second. The cast to double keeps the
// fraction that an integer division would drop.
double seconds(const QSlider* slider)
{
    return double(slider->value()) / VideoMakerViewCtrl::kSliderScale;
}

TEST(VideoMakerViewCtrl, BoundsDefaultsAndSizeFollowTheClipsLength)
{
    struct Case {
        double length;
        double maxDuration;
        double defaultDuration;
        const char* size;
    };
    // A 4 s clip is shorter than both limits, so its own length is the maximum and the default. A
    // 30 s clip meets the limits of 10 s and 6 s. Both size texts come to 0.20 MB per second of
    // default duration: 4 x 0.20 and 6 x 0.20.
    const Case cases[] = {{4.0, 4.0, 4.0, "0.80 MB"}, {30.0, 10.0, 6.0, "1.20 MB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QString path = clip({160, 120}, c.length);
        ASSERT_FALSE(path.isEmpty());
        VideoMakerViewCtrl tab;
        EXPECT_FALSE(tab.hasAddMovie());
        EXPECT_FALSE(tab.startSlider()->isEnabled());
        ASSERT_TRUE(tab.loadMovieWithPath(path));
        EXPECT_TRUE(tab.hasAddMovie());
        // The tolerance leaves room for an encoded clip that is slightly longer or shorter than
        // the length asked for.
        EXPECT_NEAR(tab.movieDuration(), c.length, 0.05);
        EXPECT_NEAR(seconds(tab.startSlider()), 0.0, 1e-9);
        EXPECT_NEAR(double(tab.startSlider()->maximum()) / VideoMakerViewCtrl::kSliderScale, c.length, 0.05);
        EXPECT_NEAR(double(tab.durationSlider()->minimum()) / VideoMakerViewCtrl::kSliderScale, 0.5, 1e-9);
        EXPECT_NEAR(double(tab.durationSlider()->maximum()) / VideoMakerViewCtrl::kSliderScale, c.maxDuration, 0.05);
        EXPECT_NEAR(tab.durationTime(), c.defaultDuration, 0.05);
        EXPECT_EQ(tab.sizeField()->text(), QString::fromLatin1(c.size));
        // The view is never shown here, so isVisible() would be false for everything in it.
        // isVisibleTo() tells whether the box would appear if the view did.
        EXPECT_TRUE(tab.settingsBox()->isVisibleTo(tab.view()));
        EXPECT_FALSE(tab.tipLabel()->isVisibleTo(tab.view()));
        // No hours or minutes to type for a clip under a minute.
        EXPECT_TRUE(tab.hoursField()->isReadOnly());
        EXPECT_TRUE(tab.minutesField()->isReadOnly());
        // The seconds field stops at the clip's whole seconds, 4 or 30, while hundredths keep
        // their full range.
        EXPECT_EQ(tab.formatter(2)->maxIntValue(), int(c.length));
        EXPECT_EQ(tab.formatter(3)->maxIntValue(), 99);
    }
}

TEST(VideoMakerViewCtrl, LongClipsMaximaComeFromHoursAndMinutes)
{
    VideoMakerViewCtrl tab;
    // The probe is replaced so that the tab believes in a clip of 7220 s, while the file on disk
    // lasts one second.
    tab.setClipProbe([](const QString&) {
        return std::optional<VideoGifFrameReader::ClipInfo>({2 * 3600.0 + 20.0, QSize(640, 360)});
    });
    const QString path = clip({160, 120}, 1.0);
    ASSERT_TRUE(tab.loadMovieWithPath(path));
    EXPECT_EQ(tab.formatter(0)->maxIntValue(), 2);
    // Hours and seconds follow the split of 7220 s into 2 h and 20 s, but minutes run to 59
    // although that split leaves none over.
    EXPECT_EQ(tab.formatter(1)->maxIntValue(), 59);
    EXPECT_EQ(tab.formatter(2)->maxIntValue(), 20);
    EXPECT_FALSE(tab.hoursField()->isReadOnly());
    EXPECT_FALSE(tab.minutesField()->isReadOnly());
    EXPECT_NEAR(tab.durationTime(), 6.0, 1e-9);
}

TEST(VideoMakerViewCtrl, ATypedStartMovesTheSliderAndThePreview)
{
    const QString path = clip({160, 120}, 30.0);
    VideoMakerViewCtrl tab;
    tab.view()->show();
    ASSERT_TRUE(tab.loadMovieWithPath(path));
    // The player gets ready some time after the load has returned, so both states are waited for
    // rather than read at once.
    ASSERT_TRUE(TestWait::until([&] { return tab.isPlayerReady(); }));
    EXPECT_TRUE(TestWait::until([&] { return tab.isPreviewing(); }));
    for (QLineEdit* field : {tab.secondsField(), tab.hundredthsField()}) {
        field->selectAll();
    }
    tab.secondsField()->setFocus();
    // Ctrl+A selects the old text so that the typed digits replace it instead of being added to
    // it.
    QTest::keyClick(tab.secondsField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tab.secondsField(), QStringLiteral("07"));
    QTest::keyClick(tab.hundredthsField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tab.hundredthsField(), QStringLiteral("50"));
    // Return commits the typed parts together: 7 + 50/100 gives 7.5 s on the slider and in the
    // preview.
    QTest::keyClick(tab.hundredthsField(), Qt::Key_Return);
    EXPECT_NEAR(seconds(tab.startSlider()), 7.5, 1e-9);
    EXPECT_NEAR(tab.curPreViewTime(), 7.5, 1e-9);
    EXPECT_EQ(tab.secondsField()->text(), QStringLiteral("07"));
    EXPECT_EQ(tab.hundredthsField()->text(), QStringLiteral("50"));
    // The preview steps on from there and comes back at the stretch's end.
    const double end = 7.5 + tab.durationTime();
    // With the default duration of 6 s the stretch is 7.5 to 13.5. Passing 7.6 proves that the
    // preview moves on by itself.
    ASSERT_TRUE(TestWait::until([&] { return tab.curPreViewTime() > 7.6; }, 3000));
    EXPECT_LE(tab.curPreViewTime(), end);
    // A value past a field's maximum is refused as typed.
    QTest::keyClick(tab.secondsField(), Qt::Key_A, Qt::ControlModifier);
    // The clip lasts 30 s, so 45 is over the seconds field's maximum. The check fixes only that 45
    // does not stand there, not what remains instead.
    QTest::keyClicks(tab.secondsField(), QStringLiteral("45"));
    EXPECT_NE(tab.secondsField()->text(), QStringLiteral("45"));
    tab.stopPreview();
    EXPECT_FALSE(tab.isPreviewing());
}

// Frame times are start, start + 0.25 and so on. The end of the stretch is included, but a time at
// or past the clip's end is not, so 0 to 0.5 in a 4 s clip gives three frames.
TEST(VideoMakerViewCtrl, FramesEveryQuarterSecondUprightAndAtMostFiveHundredWide)
{
    QTemporaryDir folder;
    struct Case {
        QSize size;
        double length;
        double start;
        double duration;
        int frames;
        QSize frame;
    };
    const Case cases[] = {
        {{160, 120}, 4.0, 3.0, 4.0, 4, {160, 120}},   // 3, 3.25, 3.5, 3.75: none past the clip's end
        {{160, 120}, 4.0, 0.0, 0.5, 3, {160, 120}},   // both ends of the stretch
        {{1920, 1080}, 1.0, 0.0, 1.0, 4, {500, 281}}, // 0 .. 0.75; 1.0 is the clip's end
        {{480, 360}, 1.0, 0.0, 0.5, 3, {480, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        VideoMakerViewCtrl tab;
        ASSERT_TRUE(tab.loadMovieWithPath(clip(c.size, c.length)));
        // Start and duration are passed in the request, so the tab's own sliders play no part in
        // the frame count.
        const QStringList frames = VideoMakerViewCtrl::getGifArray(
            {tab.gifRequest().moviePath, tab.videoName(), c.start, c.duration}, folder.path());
        ASSERT_EQ(frames.size(), c.frames);
        for (int k = 0; k < frames.size(); ++k) {
            // The index has two digits and starts at 00, which keeps the files in order when
            // sorted by name.
            EXPECT_EQ(QFileInfo(frames[k]).fileName(), tab.videoName() + QString::asprintf("%02d.jpg", k));
            // The size is read from the file on disk. For the wide clip 1080 x 500 / 1920 =
            // 281.25, so the height is 281; a 480 wide clip is under the limit and is not
            // enlarged.
            EXPECT_EQ(QImage(frames[k]).size(), c.frame);
        }
    }
}

TEST(VideoMakerViewCtrl, ARotatedClipGivesUprightFramesBoundedOnTheUprightSize)
{
    QTemporaryDir folder;
    const QString path = rotatedClip();
    ASSERT_FALSE(path.isEmpty());
    const auto info = VideoGifFrameReader::probe(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uprightSize, QSize(360, 640));
    const QStringList frames = VideoMakerViewCtrl::getGifArray({path, QStringLiteral("turned"), 0, 0.5}, folder.path());
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(QImage(frames[0]).size(), QSize(360, 640));
    // The limit of 500 applies to the width after turning, not to the longer side: 1920 x 500 /
    // 1080 = 888.9, rounded to 889.
    EXPECT_EQ(VideoGifFrameReader::frameSize({1080, 1920}), QSize(500, 889));
}

TEST(VideoMakerViewCtrl, AClipThatStartsBlackGivesItsFirstFrame)
{
    QTemporaryDir folder;
    VideoMakerViewCtrl tab;
    ASSERT_TRUE(tab.loadMovieWithPath(blackStartClip()));
    const QStringList frames =
        VideoMakerViewCtrl::getGifArray({tab.gifRequest().moviePath, QStringLiteral("dark"), 0, 1.0}, folder.path());
    // The times are 0, 0.25, 0.5, 0.75 and 1.0, five in all.
    ASSERT_EQ(frames.size(), 5);
    // The black opening frame must be kept as it is, not skipped for a later one. JPEG compression
    // shifts colours a little, hence the tolerance of 20.
    EXPECT_TRUE(near(averageColor(QImage(frames[0]), QRect(0, 0, 160, 120)), Qt::black, 20));
    EXPECT_TRUE(near(averageColor(QImage(frames[4]), QRect(0, 0, 160, 120)), Qt::white, 20));
}

TEST(VideoMakerViewCtrl, AClipThatCannotBeOpenedShowsTheErrorAndStaysEmpty)
{
    QTemporaryDir folder;
    // The name ends in .mp4, so it is the content that makes the load fail, not the extension.
    QFile text(folder.filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a clip");
    text.close();
    VideoMakerViewCtrl tab;
    EXPECT_FALSE(tab.loadMovieWithPath(text.fileName()));
    EXPECT_FALSE(tab.hasAddMovie());
    EXPECT_EQ(tab.tipLabel()->text(), QStringLiteral("Loading video error."));
    EXPECT_FALSE(tab.settingsBox()->isVisibleTo(tab.view()));
    EXPECT_TRUE(tab.getGifArray(folder.path()).isEmpty());
    // A good clip after a bad one loads as usual, and a bad one after it empties the tab again.
    ASSERT_TRUE(tab.loadMovieWithPath(clip({160, 120}, 1.0)));
    // A failed load also drops the clip that was loaded before. Otherwise the tab would go on
    // exporting frames of the earlier clip.
    EXPECT_FALSE(tab.loadMovieWithPath(text.fileName()));
    EXPECT_FALSE(tab.startSlider()->isEnabled());
    EXPECT_TRUE(tab.getGifArray(folder.path()).isEmpty());

    // The codes tell the failures apart: -1 for a null image, -2 for the bare relative name, -3
    // for a path in a folder x that does not exist.
    EXPECT_EQ(VideoMakerViewCtrl::CGImageWriteToFile(QImage(), folder.filePath("a.jpg")), -1);
    EXPECT_EQ(VideoMakerViewCtrl::CGImageWriteToFile(QImage(4, 4, QImage::Format_RGB32), "a.jpg"), -2);
    EXPECT_EQ(VideoMakerViewCtrl::CGImageWriteToFile(QImage(4, 4, QImage::Format_RGB32), folder.filePath("x/a.jpg")),
              -3);
}

} // namespace
