/*
 * Drives the players through real clips and checks what they report, what they paint and what they
 * write to disk. Loading and playing go on after the calls return, so the tests wait for a report
 * or a settled picture before they judge, and then wait a little longer where a late or doubled
 * report would be the failure. Playback tests read the lists of a recorder that serves as both
 * delegates. Picture tests grab the views and look at single pixels of clips whose layout is
 * known.
 */
#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/HighLevelSubWindow.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Lumivar/Widgets/IM_Player.h"
#include "Lumivar/Widgets/IM_PlayerCoverView.h"
#include "Lumivar/Widgets/IM_PlayerDelegate.h"
#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

using LumivarFixtures::probed;

namespace {

// Every report with the thread it came on.
struct Recorder : IM_PlayerDelegate, IM_PlayerLoadDelegate {
    QStringList events;
    // One entry for each load report, with an empty string standing for success. A list holding
    // one empty string therefore means exactly one load, without error.
    QStringList loadErrors;
    bool offThread = false;
    void note(const QString& event)
    {
        // Once set, the flag stays set, so one check at the end of a test covers the reports
        // before it.
        offThread |= QThread::currentThread() != qApp->thread();
        // How often progress comes depends on timing, so a repeat directly after another is
        // dropped. Start, progress, progress, stop is kept as start, progress, stop, while a
        // doubled start or stop stays visible.
        if (events.isEmpty() || events.last() != event || event != QStringLiteral("progress")) {
            events << event; // runs of progress count once
        }
    }
    void playerDidStartPlay(IM_Player*) override { note(QStringLiteral("start")); }
    void playerDidChangedProgress(IM_Player*) override { note(QStringLiteral("progress")); }
    void playerDidStop(IM_Player*) override { note(QStringLiteral("stop")); }
    void playerDidLoadFile(IM_Player*, const QString& error) override
    {
        offThread |= QThread::currentThread() != qApp->thread();
        loadErrors << error;
    }
};

// A player in a host view of `size`, reporting to a recorder.
struct HostedPlayer {
    // The order matters: members are destroyed in reverse, so the player goes first, while the
    // host it was placed in and the recorder it reports to still exist.
    Recorder recorder;
    QWidget host;
    IM_Player player;
    explicit HostedPlayer(QSize size = QSize(160, 120))
    {
        host.resize(size);
        player.createPlayerRect(QRectF(QPointF(0, 0), size), &host);
        player.setDelegate(&recorder);
        player.setLoadDelegate(&recorder);
    }
};

bool settled(IM_Player& player)
{
    return LumivarFixtures::waitForPicture(*player.playback());
}

// The limits here and in isBlack leave the greys from 50 to 200 as neither, so a blurred edge or a
// wrong colour fails both. Pure red has a grey of 87 and does not pass as black.
bool isWhite(QRgb pixel)
{
    return qGray(pixel) > 200;
}

bool isBlack(QRgb pixel)
{
    return qGray(pixel) < 50;
}

} // namespace

// Runs a one second clip through pause and resume to its end, then plays it again and stops it by
// hand, then steps one frame from the stop. The recorder is cleared between the parts, so each
// list describes one of them.
TEST(IM_Player, ReportsStartProgressAndStopInOrderOnTheGuiThread)
{
    const QString clip = LumivarFixtures::indexedClip(1.0);
    ASSERT_FALSE(clip.isEmpty());
    HostedPlayer hosted;
    IM_Player& player = hosted.player;
    Recorder& recorder = hosted.recorder;
    player.setMediaItem(probed(clip));
    ASSERT_TRUE(player.play()); // before the open ended: played when it has
    ASSERT_TRUE(TestWait::until([&] { return recorder.events.contains(QStringLiteral("progress")); }));
    player.pause();
    EXPECT_TRUE(player.isPause());
    const double paused = player.realProgressTime();
    // Long enough for several pictures to pass at normal speed, so a clock that kept running would
    // have moved.
    QTest::qWait(150);
    EXPECT_DOUBLE_EQ(player.realProgressTime(), paused); // the clock stands still
    player.resume();
    EXPECT_TRUE(player.isPlay());
    ASSERT_TRUE(TestWait::until([&] { return recorder.events.contains(QStringLiteral("stop")); }, 30000));
    EXPECT_TRUE(player.isStop());
    EXPECT_NEAR(player.realProgressTime(), 1.0, 0.05);
    // The exact list also shows that pausing and resuming above added no second start or stop.
    EXPECT_EQ(recorder.events,
              (QStringList{QStringLiteral("start"), QStringLiteral("progress"), QStringLiteral("stop")}));
    EXPECT_EQ(recorder.loadErrors, QStringList{QString()});

    // Played again and stopped: one more start and one more stop, nothing after.
    recorder.events.clear();
    player.play();
    ASSERT_TRUE(TestWait::until([&] { return recorder.events.contains(QStringLiteral("start")); }));
    player.stop();
    QTest::qWait(200);
    ASSERT_FALSE(recorder.events.isEmpty());
    // Progress may or may not come before the stop, so the ends of the list and the number of
    // stops are checked instead of the whole list.
    EXPECT_EQ(recorder.events.first(), QStringLiteral("start"));
    EXPECT_EQ(recorder.events.last(), QStringLiteral("stop"));
    EXPECT_EQ(recorder.events.count(QStringLiteral("stop")), 1);

    // A frame step from a stop pauses; going on from there is a start.
    recorder.events.clear();
    // Unlike the resume after a pause in the first part, which reported nothing, this one must
    // report a start, because the pause was reached from a stop.
    player.forward();
    EXPECT_TRUE(player.isPause());
    player.resume();
    ASSERT_TRUE(TestWait::until([&] { return recorder.events.contains(QStringLiteral("start")); }));
    player.stop();
    EXPECT_FALSE(recorder.offThread);
}

// Sets two items one straight after the other, so the second replaces the first while that is
// still loading. The one load report and each picture shown must belong to the second.
TEST(IM_Player, ASecondItemBeforeTheFirstLoadsShowsOnlyTheSecond)
{
    const QString first = LumivarFixtures::indexedClip();
    const QString second = LumivarFixtures::wideClip();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    HostedPlayer hosted;
    IM_Player& player = hosted.player;
    Recorder& recorder = hosted.recorder;
    QList<QSize> shown;
    // Connected before the first item is set, so that an early picture of it could not slip past
    // unseen.
    QObject::connect(player.playback(), &LumivarPlayback::frameChanged, [&] {
        if (!player.playback()->currentFrame().isNull()) {
            shown << player.playback()->currentFrame().outputSize();
        }
    });
    player.setMediaItem(probed(first));
    const auto wide = probed(second);
    player.setMediaItem(wide);
    ASSERT_TRUE(settled(player));
    QTest::qWait(200); // a late result of the first would come now
    EXPECT_EQ(player.mediaItem(), wide);
    EXPECT_EQ(recorder.loadErrors, QStringList{QString()});
    ASSERT_FALSE(shown.isEmpty());
    for (const QSize& size : shown) {
        // The wide clip is 320×90 and the first is 160×120, so the size alone tells whose picture
        // it was.
        EXPECT_EQ(size, QSize(320, 90));
    }
}

// Tries a missing file, a file of meaningless bytes and a clip cut short. Each gets its own player
// and recorder, so the counts start from nothing, and the path is added to the messages to tell
// which one failed.
TEST(IM_Player, BrokenSourcesGiveOneLoadReportWithAnErrorAndAStop)
{
    QTemporaryDir folder;
    QFile garbage(folder.filePath(QStringLiteral("noise.mp4")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(64 * 1024, '\x5a'));
    garbage.close();
    const QString truncated = LumivarFixtures::truncatedClip();
    ASSERT_FALSE(truncated.isEmpty());
    for (const QString& path : {folder.filePath(QStringLiteral("missing.mp4")), garbage.fileName(), truncated}) {
        HostedPlayer hosted;
        IM_Player& player = hosted.player;
        Recorder& recorder = hosted.recorder;
        player.setPlayFilePath(path);
        ASSERT_TRUE(TestWait::until([&] { return !recorder.loadErrors.isEmpty(); })) << qPrintable(path);
        // Playing after the failure must bring neither a second load report nor a start; the wait
        // gives either of them time to arrive.
        player.play();
        QTest::qWait(200);
        ASSERT_EQ(recorder.loadErrors.size(), 1) << qPrintable(path);
        EXPECT_FALSE(recorder.loadErrors.first().isEmpty()) << qPrintable(path);
        EXPECT_EQ(recorder.events, QStringList{QStringLiteral("stop")}) << qPrintable(path);
        EXPECT_TRUE(player.isStop());
        EXPECT_TRUE(player.playback()->currentFrame().isNull());
    }
}

// The same clip is used with and without its video decoded, so the cover has to follow whether
// there is a picture and not which file is open.
TEST(IM_Player, TheCoverStandsInForItemsWithoutPicture)
{
    const QString clip = LumivarFixtures::indexedClip();
    ASSERT_FALSE(clip.isEmpty());
    QWidget host;
    IM_Player player;
    player.createPlayerRect(QRectF(0, 0, 100, 70), &host);
    auto* cover = new IM_PlayerCoverView;
    player.setPlayerCoverView(cover);
    player.setMediaItem(probed(clip));
    ASSERT_TRUE(settled(player));
    // The host is never shown, so isVisible would be false in either case. isVisibleTo answers
    // whether the cover would appear if the host did.
    EXPECT_FALSE(cover->isVisibleTo(&host));
    player.setDecodeVideo(false, true);
    ASSERT_TRUE(TestWait::until([&] { return player.playback()->isLoaded(); }));
    EXPECT_TRUE(cover->isVisibleTo(&host));
    EXPECT_TRUE(cover->shouldDisplay());
    EXPECT_EQ(cover->parentWidget(), player.playerView());
}

// Gives the item a crop and a quarter turn before it is set, then compares both views. The clip is
// white at the top left and black at the top right and bottom left, so a wrong order or direction
// of the edits puts the colours on the wrong side.
TEST(IM_EffectPlayer, EditsShowInTheOutputViewOnly)
{
    const QString clip = LumivarFixtures::quadrantClip();
    ASSERT_FALSE(clip.isEmpty());
    QWidget output;
    output.resize(240, 240);
    QWidget original;
    original.resize(160, 120);
    IM_EffectPlayer player(QRectF(0, 0, 240, 240), &output, QRectF(0, 0, 160, 120), &original);
    auto item = probed(clip);
    const tagRECT leftHalf{0, 0, 80, 120}; // white above black, 80×120
    item->setCropRect(&leftHalf);
    tagRotationData turn;
    turn.quarterTurns = 1; // clockwise: white on the right, black on the left, 120×80
    item->setRotation(&turn);
    player.setMediaItem(item);
    ASSERT_TRUE(settled(player));

    const QImage shown = player.playerView()->grab().toImage();
    const tagRECT region = player.getImageDisplayRegion(0);
    // The turned picture is 120×80, which is 3 to 2. In the 240×240 view it fits as 240×160, and
    // 240 × 2 equals 160 × 3, so the products compare the shape without rounding.
    EXPECT_EQ(region.width() * 2, region.height() * 3) << region.width() << "x" << region.height();
    const int y = (region.top + region.bottom) / 2;
    EXPECT_TRUE(isWhite(shown.pixel(region.right - 20, y)));
    EXPECT_TRUE(isBlack(shown.pixel(region.left + 20, y)));

    const QImage source = player.sourcePlayerView()->grab().toImage();
    const tagRECT sourceRegion = player.getImageDisplayRegion(1);
    EXPECT_EQ(sourceRegion, (tagRECT{0, 0, 160, 120}));
    // These points lie in three different quarters of the uncropped, unturned clip, which fills
    // the 160×120 view exactly.
    EXPECT_TRUE(isWhite(source.pixel(20, 15)));
    EXPECT_TRUE(isBlack(source.pixel(140, 15)));
    EXPECT_TRUE(isBlack(source.pixel(20, 105)));
}

// Covers a player with one view. The wide picture leaves 200 - 28 = 172 rows free, 86 above and 86
// below, and the snapshot must still have the clip's own size instead of the fitted one.
TEST(IM_EffectPlayer, DisplayRegionAndSnapshotOfAWideClipInATallView)
{
    const QString clip = LumivarFixtures::wideClip();
    ASSERT_FALSE(clip.isEmpty());
    QWidget host;
    host.resize(100, 200);
    IM_EffectPlayer player(QRectF(0, 0, 100, 200), &host, true);
    // Before an item is set there is no picture to place, and the region is empty.
    EXPECT_EQ(player.getImageDisplayRegion(0), tagRECT{});
    player.setMediaItem(probed(clip));
    ASSERT_TRUE(settled(player));
    // 320×90 fitted to 100 wide: 28 high (28.1), centred.
    EXPECT_EQ(player.getImageDisplayRegion(0), (tagRECT{0, 86, 100, 114}));
    // Region 1 belongs to the source view, which this player was made without.
    EXPECT_EQ(player.getImageDisplayRegion(1), tagRECT{});

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip_00000.jpg"));
    ASSERT_TRUE(player.snapToFile(path, 1));
    QImageReader reader(path);
    // The format is asked for before the read, because the reader answers from the data still
    // ahead of it.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage snapshot = reader.read();
    EXPECT_EQ(snapshot.size(), QSize(320, 90));
    const QColor colour = snapshot.pixelColor(160, 45);
    EXPECT_NEAR(colour.red(), 0x30, 12);
    EXPECT_NEAR(colour.green(), 0x80, 12);
    EXPECT_NEAR(colour.blue(), 0xc0, 12);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("clip_00000.jpg")}); // no temporary left behind

    // No folder is made for a snapshot, and nothing is reported as written.
    const QString nowhere = folder.filePath(QStringLiteral("gone/clip_00000.jpg"));
    EXPECT_FALSE(player.snapToFile(nowhere, 1));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("gone"))));
    // A kind the player does not write is refused even though the path is a good one.
    EXPECT_FALSE(player.snapToFile(path, 2));
}

TEST(IM_Player, AFileOpenedFromAnotherThreadIsReportedOnTheGuiThread)
{
    const QString clip = LumivarFixtures::indexedClip();
    ASSERT_FALSE(clip.isEmpty());
    HostedPlayer hosted;
    IM_Player& player = hosted.player;
    Recorder& recorder = hosted.recorder;
    // The thread ends before the wait begins, so the load has to finish without it, and the
    // reports must still come on the GUI thread.
    std::thread opener([&] { player.setPlayFilePath(clip); });
    opener.join();
    ASSERT_TRUE(TestWait::until([&] { return !recorder.loadErrors.isEmpty(); }));
    ASSERT_TRUE(settled(player));
    EXPECT_EQ(recorder.loadErrors, QStringList{QString()});
    EXPECT_FALSE(recorder.offThread);
    EXPECT_EQ(player.mediaItem()->mediaPath(), clip);
    EXPECT_NEAR(player.length(), 4.0, 0.05);
}

// The overlay is a window of its own, placed in screen coordinates, so the view's corner is mapped
// to the screen before comparing.
TEST(HighLevelSubWindow, StaysOverTheViewItIsPutOver)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto* view = new QWidget(&window);
    view->setGeometry(20, 30, 200, 100);
    window.show();
    HighLevelSubWindow* over = HighLevelSubWindow::window();
    ASSERT_EQ(over, HighLevelSubWindow::window());
    over->placeOver(view);
    EXPECT_EQ(over->geometry(), QRect(view->mapToGlobal(QPoint(0, 0)), QSize(200, 100)));
    // Moving and resizing the view must carry the overlay along with no second call to placeOver.
    view->setGeometry(40, 50, 120, 80);
    EXPECT_EQ(over->geometry(), QRect(view->mapToGlobal(QPoint(0, 0)), QSize(120, 80)));
    // window() hands out the same object each time, so the test passes null at the end instead of
    // leaving it placed over a view that is destroyed with its parent.
    over->placeOver(nullptr);
}

// Sets the watermark on the item before the player gets it. Both views are the size of the clip,
// so view pixels and picture pixels are the same.
TEST(IM_EffectPlayer, TheWatermarkIsLaidOverTheOutputAsTheConversionDrawsIt)
{
    const QString clip = LumivarFixtures::quadrantClip();
    ASSERT_FALSE(clip.isEmpty());
    QTemporaryDir folder;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString mark = folder.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(red.save(mark));
    QWidget output;
    output.resize(160, 120);
    QWidget original;
    original.resize(160, 120);
    IM_EffectPlayer player(QRectF(0, 0, 160, 120), &output, QRectF(0, 0, 160, 120), &original);
    auto item = probed(clip);
    item->setEnableWatermark(true);
    item->setUseImageWatermark(true);
    item->watermarkEffect()->imagePath = mark;
    // The rectangle is in fractions of the picture: on 160×120 it runs from 80 to 160 across and
    // 60 to 120 down, with the point (120, 90) tested below at its centre.
    item->watermarkEffect()->rect = QRectF(0.5, 0.5, 0.5, 0.5); // the bottom right quarter
    player.setMediaItem(item);
    ASSERT_TRUE(settled(player));
    // The settled frame reaches the view through the event loop; a loaded machine may grab first.
    QImage shown;
    // The answer is not checked here; if the time runs out, the last grab stays in `shown` and the
    // expectations below report its colours.
    TestWait::until(
        [&] {
            shown = player.playerView()->grab().toImage();
            return shown.pixelColor(120, 90).red() > 200;
        },
        10000);
    const QColor marked = shown.pixelColor(120, 90);
    EXPECT_GT(marked.red(), 200);
    EXPECT_LT(marked.green(), 60);
    EXPECT_TRUE(isBlack(shown.pixel(120, 20))); // beside it the picture is as it was
    EXPECT_TRUE(isWhite(shown.pixel(20, 20)));
    // That point is black in the clip itself, so a mark drawn into the source view would show
    // here.
    EXPECT_TRUE(isBlack(player.sourcePlayerView()->grab().toImage().pixel(120, 90)));
}
