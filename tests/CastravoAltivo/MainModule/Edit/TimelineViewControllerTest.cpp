/*
 * Drives a real timeline controller through synthetic mouse events and direct calls, and checks
 * what reaches the clips, the playhead, the preview and the media item's trim sections. The
 * fixture places a preview above a timeline in one window over a shared item; tests that pass
 * withPlayer as false leave the two unconnected. Times on the timeline are milliseconds, while
 * preview progress and section bounds are seconds. Preview seeks and thumbnails finish later than
 * the call that starts them, so their results are polled with a timeout.
 */
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"

#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewControllerDelegate.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonClip.h"
#include "MainModule/Edit/Trim/Timeline/Model/VideoClip.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "support/LumivarFixtures.h"
#include "support/TestWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the split notifications in order, so that a test can compare the last one sent with what
// isSplitEnabled() returns.
struct SplitRecorder : TimelineViewControllerDelegate {
    QList<bool> splits;
    void timelineUpdateSplitEnabled(bool enabled) override { splits << enabled; }
};

// A preview and a timeline in one window, as the trim window lays them out, over `item`.
class TimelineControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }

    // The player is connected and given the item before the timeline loads it. With withPlayer
    // false it still exists and takes its place in the window, but it gets no media and the
    // controller does not learn of it.
    void build(const std::shared_ptr<IM_MediaItem>& media, int width = 900, bool withPlayer = true)
    {
        item = media;
        host = std::make_unique<QWidget>();
        host->resize(width, 460);
        player = std::make_unique<PlayerViewController>();
        player->view()->setParent(host.get());
        player->view()->setGeometry(0, 0, width, 300);
        player->initPlayerWithOptionHeight(40, true);
        ctrl = std::make_unique<TimelineViewController>();
        ctrl->view()->setParent(host.get());
        ctrl->view()->setGeometry(0, 300, width, 160);
        ctrl->setDelegate(&recorder);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        if (withPlayer) {
            ctrl->setPlayerCtrl(player.get());
            player->resetMediaItem(item);
        }
        ctrl->resetMediaItem(item);
    }

    // Plays until the preview runs, then pauses it.
    void startAndPause()
    {
        // playOrPause() is a toggle, so the second call has to wait until playback has really
        // begun.
        player->playOrPause();
        ASSERT_TRUE(TestWait::until([&] { return !player->isLoading() && player->isPlay(); }, 20000));
        player->playOrPause();
        ASSERT_TRUE(TestWait::until([&] { return player->isPause(); }));
    }

    // Asks for the list anew on each call, so an index refers to the clips as they stand after the
    // latest rebuild.
    QList<ClipView*> clips() const { return ctrl->timelineView()->arrClipViews(); }
    int64_t position(int index) const { return ctrl->clipOfView(clips().at(index))->position(); }
    int64_t duration(int index) const { return ctrl->clipOfView(clips().at(index))->duration(); }

    // Qt reports the button that caused an event apart from those held during it: a move has no
    // causing button but keeps the left one held, and a release names the left button with none
    // held any more. The point is in the timeline view's coordinates.
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        TimelineView* timeline = ctrl->timelineView();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(timeline->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(timeline, &event);
    }
    QPoint centreOf(int index) const
    {
        ClipView* clip = clips().at(index);
        return clip->mapTo(ctrl->timelineView(), clip->rect().center());
    }
    // A click far enough from the last one not to count as a double click.
    void clickClip(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        mouse(QEvent::MouseButtonPress, centreOf(index), modifiers);
        mouse(QEvent::MouseButtonRelease, centreOf(index), modifiers);
    }
    // Splits the focused clip at `ms`, as Cut does, and rebuilds as the trim window does.
    void cutAt(int64_t ms)
    {
        // The split happens at the playhead, so that is moved first. Time and pixel are passed
        // together, the pixel worked out at the current zoom.
        ctrl->vernierCurrrentTime(ms, ctrl->timeToPixel(ms));
        ctrl->splitFocusClips();
        ctrl->reloadDataFromTimeline();
    }
    // The scale value runs against the zoom, as 780 - zoom: 476 gives zoom 304, where 5000 ms take
    // 86 px and one pixel is about 58 ms.
    void zoom304() { ctrl->setTimelineScaleValue(780 - 304); }

    // Members are destroyed in reverse order, so the controller goes before the player, the window
    // and the recorder it was given pointers to.
    SplitRecorder recorder;
    std::shared_ptr<IM_MediaItem> item;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<PlayerViewController> player;
    std::unique_ptr<TimelineViewController> ctrl;
};

} // namespace

TEST_F(TimelineControllerTest, CutNeedsOneFocusedClipAndAFrameOnEachSide)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(10.0)), 900, false);
    ASSERT_EQ(clips().size(), 1);
    EXPECT_TRUE(clips().first()->focus()) << "a rebuild focuses the first clip";
    // Each side of the cut needs 40 ms: at 9960 the right side keeps 10000 - 9960 = 40, at 9961
    // just 39. Moving the playhead is enough to notify the delegate.
    for (const auto& [ms, allowed] : {std::pair{39, false}, {40, true}, {9960, true}, {9961, false}}) {
        ctrl->vernierCurrrentTime(ms, ctrl->timeToPixel(ms));
        EXPECT_EQ(ctrl->isSplitEnabled(), allowed) << ms;
        EXPECT_EQ(recorder.splits.last(), allowed) << ms;
    }
    cutAt(5000);
    ASSERT_EQ(clips().size(), 2);
    ASSERT_TRUE(!clips().at(0)->focus() && clips().at(1)->focus()) << "the new half takes the focus";
    // 7000 lies inside the second clip, which runs from 5000 to 10000. The same time is tried
    // again once both clips are focused, so it is the focus count that turns the answer to false.
    ctrl->vernierCurrrentTime(7000, ctrl->timeToPixel(7000));
    EXPECT_TRUE(ctrl->isSplitEnabled());
    clickClip(0, Qt::ControlModifier);
    ASSERT_TRUE(clips().at(0)->focus() && clips().at(1)->focus());
    ctrl->vernierCurrrentTime(7000, ctrl->timeToPixel(7000));
    EXPECT_FALSE(ctrl->isSplitEnabled()) << "two clips focused";
}

TEST_F(TimelineControllerTest, ADeleteBringsThePlayheadBackToTheShorterEnd)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(30.0)), 900, false);
    cutAt(10000);
    clickClip(0);
    ASSERT_TRUE(clips().at(0)->focus() && !clips().at(1)->focus());
    // The cut left pieces of 10000 and 20000 ms. With the first one gone, a playhead at 30000 lies
    // past the new end and is pulled back to 20000; the highest vernier position is 1 ms less.
    ctrl->vernierCurrrentTime(30000, ctrl->timeToPixel(30000));
    ctrl->deleteFocusClips();
    EXPECT_EQ(ctrl->timelineObj().timelineLength(), 20000);
    EXPECT_EQ(ctrl->playheadTime(), 20000);
    EXPECT_EQ(ctrl->scaleView()->vernierTime(), 20000);
    EXPECT_EQ(ctrl->maxVernierPosition().value(), 19999);
    EXPECT_TRUE(ctrl->isChanged());
}

TEST_F(TimelineControllerTest, ARebuildWithNothingFocusedFocusesTheFirstClipAndSeeksToItsStart)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(10.0)));
    startAndPause();
    cutAt(4000);
    ctrl->resetAllFocusClipViews();
    // The preview has to reach 6 s first; otherwise finding it near 0 later would not show that
    // the rebuild moved it there.
    ctrl->vernierCurrrentTime(6000, ctrl->timeToPixel(6000));
    ASSERT_TRUE(TestWait::until([&] { return std::abs(player->effectPlayer()->virtualProgressTime() - 6.0) < 0.05; }));
    ClipView* settled = ctrl->reloadDataFromTimeline();
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled, clips().first());
    EXPECT_TRUE(clips().first()->focus());
    EXPECT_FALSE(clips().at(1)->focus());
    EXPECT_TRUE(TestWait::until([&] { return player->effectPlayer()->virtualProgressTime() < 0.05; }));
    EXPECT_TRUE(player->isPause()) << "the preview was paused and stays so";
}

TEST_F(TimelineControllerTest, AFocusedClipOf200PixelsShowsItsTilesFrom8To192)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedSilentClip(10.0)), 900, false);
    ClipView* view = clips().first();
    // With 8 px kept free at each end, 184 px remain for tiles 79 px wide: they start at 8, 87 and
    // 166, the last one cut off at 192. They fill the bottom 49 of the 87 rows, from row 38 on.
    view->resize(200, 87);
    ASSERT_TRUE(view->focus());
    QImage strip(200, 87, QImage::Format_ARGB32_Premultiplied);
    // The strip is cleared before each attempt, so the alpha checks below see just the latest
    // paint. The painter ends with the lambda, before the image is read.
    auto paint = [&] {
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        ctrl->drawVideoClipView(view, painter, QRectF(0, 0, 200, 87), QSizeF(79, 49));
    };
    // Tiles are decoded in the background, one request at a time, until every one is there.
    const int64_t secondTile = ctrl->pixelToModeTime(8 + 79);
    ASSERT_TRUE(TestWait::until(
        [&] {
            paint();
            // The expected index is the frame number modulo 32 at 40 ms a frame: 4000 ms is frame
            // 100, index 4. Two frames of slack are allowed, and the second condition holds out
            // until no thumbnail request is waiting.
            return std::abs(LumivarFixtures::indexOf(strip.copy(8 + 79, 87 - 49, 79, 49)) - secondTile / 40 % 32) <= 2 &&
                   !ctrl->thumbnailWaitingView();
        },
        20000));
    // 7 and 192 are the pixels just outside the tiles, 8 and 191 the outermost ones inside. Row 80
    // lies within the tile rows.
    for (int x : {0, 7, 192, 199}) {
        EXPECT_EQ(qAlpha(strip.pixel(x, 80)), 0) << x;
    }
    for (int x : {8, 100, 191}) {
        EXPECT_EQ(qAlpha(strip.pixel(x, 80)), 255) << x;
    }
    // Each tile shows the clip's picture for its own pixel's time, and they differ.
    auto clip = std::dynamic_pointer_cast<VideoClip>(ctrl->clipOfView(view));
    ASSERT_TRUE(clip);
    QList<int> shown;
    for (int tile = 0; tile < 2; ++tile) {
        const int x = 8 + tile * 79;
        QSize size(79, 49);
        // The pixel's time counts from the clip's left edge, so the trim start is added to get the
        // time in the source.
        const QImage expected = clip->thumbnailOfTime(int32_t(clip->trimBeginTime() + ctrl->pixelToModeTime(x)), &size,
                                                      int32_t(ctrl->thumbnailSearchRangeMs(79)), false);
        shown << LumivarFixtures::indexOf(strip.copy(x, 87 - 49, 79, 49));
        EXPECT_EQ(shown.last(), LumivarFixtures::indexOf(expected)) << x;
    }
    EXPECT_NE(shown.at(0), shown.at(1));
}

TEST_F(TimelineControllerTest, ProgressDoesNotMoveThePlayheadWhileTheKnobIsDragged)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(10.0)), 900, false);
    ctrl->playerChangedProgressTime(2.0);
    ASSERT_EQ(ctrl->playheadTime(), 2000);
    ScaleAndVernierView* scale = ctrl->scaleView();
    const QPoint knob(scale->vernierPosition() + scale->leftOrRightMargin(), 25);
    QTest::mousePress(scale, Qt::LeftButton, {}, knob);
    // Built by hand so that the move carries the held left button; 30 px is enough to turn the
    // press into a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(knob + QPoint(30, 0)), QPointF(scale->mapToGlobal(knob + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scale, &move);
    ASSERT_TRUE(scale->isMouseDraggingVernier());
    const int64_t dragged = ctrl->playheadTime();
    ctrl->playerChangedProgressTime(8.0);
    EXPECT_EQ(ctrl->playheadTime(), dragged);
    QTest::mouseRelease(scale, Qt::LeftButton, {}, knob + QPoint(30, 0));
    // The same report that had no effect during the drag moves the playhead once the button is up.
    ctrl->playerChangedProgressTime(8.0);
    EXPECT_EQ(ctrl->playheadTime(), 8000);
}

TEST_F(TimelineControllerTest, FitTakesTheZoomOfTheWholeTimelineAndMakesItTheLimit)
{
    auto minute = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/minute.mp4"));
    minute->setLength(60.0);
    // The scroll view is 12 px narrower than the window, as the next assertion confirms. The item
    // has a length but no file behind its path, so the fit rests on the length alone.
    build(minute, 600 + 12, false);
    ASSERT_EQ(ctrl->scrollView()->width(), 600);
    ctrl->fitTimeline();
    // 60000 ms in 600 px gives 340, so the scale value becomes 780 - 340 = 440.
    const double expected = std::trunc(TimelineRuler::findZoomWithTime(60000, 600));
    EXPECT_EQ(ctrl->scaleView()->zoom(), expected);
    EXPECT_EQ(ctrl->scaleView()->limitMaxZoom(), expected);
    EXPECT_EQ(ctrl->timelineScaleValue(), 780 - expected);
    EXPECT_LE(ctrl->timeToPixel(60000), 600);

    // Six hours are too long for every band: the least detailed one, which is also the limit.
    auto long6h = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/long.mp4"));
    long6h->setLength(6 * 3600.0);
    ctrl->resetMediaItem(long6h);
    // At zoom 780, 900000 ms take 30 px, so six hours take 24 * 30 = 720 px, more than the 600
    // there are. The search then returns a negative value and the fit falls back to 780.
    ASSERT_LT(TimelineRuler::findZoomWithTime(6 * 3600 * 1000, 600), 0);
    ctrl->fitTimeline();
    EXPECT_EQ(ctrl->scaleView()->zoom(), 780);
    EXPECT_EQ(ctrl->scaleView()->limitMaxZoom(), 780);
    EXPECT_LT(ctrl->timelineView()->width(), 100000);
}

TEST_F(TimelineControllerTest, SnappingAtZoom304)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(10.0)), 900, false);
    zoom304();
    ASSERT_EQ(ctrl->minMovingOffsetDistance(), 1);
    // 10000 ms end at 172 px. A position of 163 px still yields the edge's time, while 162 px
    // yields its own, a multiple of 40 ms.
    const int end = ctrl->timeToPixel(10000);
    EXPECT_EQ(ctrl->timeOfClipView(nullptr, end - 9, nullptr), 10000) << "9 px from the edge snaps";
    EXPECT_EQ(ctrl->timeOfClipView(nullptr, end - 10, nullptr), ctrl->pixelToModeTime(end - 10));
    EXPECT_EQ(ctrl->pixelToModeTime(end - 10) % 40, 0);
    EXPECT_NE(ctrl->pixelToModeTime(end - 10), 10000);
    // With a view: only its own edges are exact.
    ClipView* view = clips().first();
    EXPECT_EQ(ctrl->timeOfClipView(view, end, nullptr), 10000);
    // With a view given, the 9 px catch range does not apply: one pixel off the edge already keeps
    // the pixel's own time.
    EXPECT_EQ(ctrl->timeOfClipView(view, end - 1, nullptr), ctrl->pixelToModeTime(end - 1));
}

TEST_F(TimelineControllerTest, ALeftTrimKeepsThePositionAndPutsThePlayheadThere)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(10.0)), 900, false);
    zoom304();
    const int y = centreOf(0).y();
    const int left = int(TimelineFrames::frameOf(clips().first()).x());
    // A press 2 px inside the left edge takes hold of the trim zone. The first move gets the drag
    // going and the second sets its target.
    mouse(QEvent::MouseButtonPress, QPoint(left + 2, y));
    const int to = ctrl->timeToPixel(3000);
    mouse(QEvent::MouseMove, QPoint(left + 20, y));
    mouse(QEvent::MouseMove, QPoint(to, y));
    mouse(QEvent::MouseButtonRelease, QPoint(to, y));
    ASSERT_EQ(clips().size(), 1);
    const auto section = item->trimSections().first();
    // One pixel is 58 ms at this zoom, hence the tolerance of 0.06 s. The cut comes off the front,
    // yet the clip stays at position 0 and gets shorter by the same amount.
    EXPECT_NEAR(section->start(), 3.0, 0.06);
    EXPECT_EQ(position(0), 0);
    EXPECT_EQ(duration(0), 10000 - TimelineTime::msFromSeconds(section->start()));
    EXPECT_EQ(ctrl->playheadTime(), 0);
    EXPECT_TRUE(ctrl->isChanged());

    // A right trim dragged past the item's end stops there; the playhead goes to the new end.
    const int right = int(TimelineFrames::frameOf(clips().first()).right());
    mouse(QEvent::MouseButtonPress, QPoint(right - 2, y));
    mouse(QEvent::MouseMove, QPoint(right + 20, y));
    mouse(QEvent::MouseMove, QPoint(right + 200, y));
    mouse(QEvent::MouseButtonRelease, QPoint(right + 200, y));
    EXPECT_NEAR(item->trimSections().first()->end(), 10.0, 0.001);
    EXPECT_EQ(ctrl->playheadTime(), duration(0));
}

TEST_F(TimelineControllerTest, ShiftClickSelectsTheRangeAndACommandClickToNothingSeeksToTheStart)
{
    build(LumivarFixtures::probed(LumivarFixtures::indexedClip(10.0)));
    startAndPause();
    for (int64_t at : {2000, 4000, 6000, 8000}) {
        // A split acts on the focused clip, and the last clip is the one that contains the next
        // cut time. Four cuts leave five clips of 2000 ms.
        clickClip(int(clips().size()) - 1);
        cutAt(at);
    }
    ASSERT_EQ(clips().size(), 5);
    clickClip(0);
    // This second plain click makes clip 4 the start of the range, so the shift click on clip 1
    // selects 1 to 4. A range counted from clip 0 would give a different list.
    clickClip(4);
    clickClip(1, Qt::ShiftModifier);
    QList<bool> focus;
    for (ClipView* clip : clips()) {
        focus << clip->focus();
    }
    EXPECT_EQ(focus, (QList<bool>{false, true, true, true, true}));

    clickClip(0);
    ctrl->vernierCurrrentTime(7000, ctrl->timeToPixel(7000));
    ASSERT_TRUE(TestWait::until([&] { return player->effectPlayer()->virtualProgressTime() > 6.9; }));
    // A click with the modifier on the sole focused clip takes its focus away. Qt maps
    // ControlModifier to the Command key on macOS, hence the test's name. The wait for 6.9 s
    // beforehand makes the return to 0 visible.
    clickClip(0, Qt::ControlModifier);
    EXPECT_FALSE(ctrl->timelineObj().selectedClip());
    EXPECT_TRUE(TestWait::until([&] { return player->effectPlayer()->virtualProgressTime() < 0.05; }));
}
