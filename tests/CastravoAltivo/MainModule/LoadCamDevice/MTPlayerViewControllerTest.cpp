/*
 * Runs the player controller on a fake engine: tests set its position and state by hand and fire
 * the callbacks a real engine would send. A clip counts as loading from playMediaItem until
 * playerDidStartPlay, and many checks turn on what is ignored or allowed on either side of that
 * call. Results are read from the engine's record of calls and seeks, from the controller's texts
 * and widgets, and from a count of stops told to the delegate. The last test needs no engine and
 * probes a real file.
 */
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "MainModule/LoadCamDevice/MTPlaySliderBar.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewControllerDelegate.h"
#include "Questrel/IM_MediaItem.h"

#include "FakePlayerEngine.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

namespace {

class StopRecorder : public MTPlayerViewControllerDelegate {
public:
    int stops = 0;
    void playDidStop() override { ++stops; }
};

// The default of 60 seconds is the clip length that the seek limits are worked out from.
std::shared_ptr<IM_MediaItem> clip(const QString& name, double length = 60)
{
    auto item = std::make_shared<IM_MediaItem>(name);
    item->setHasVideo(true);
    item->setLength(length);
    return item;
}

struct PlayerFixture : ::testing::Test {
    // Owned by the controller through the unique_ptr below and only borrowed here, so it must not
    // be deleted. It has to be declared first, because the controller's initialiser takes it.
    FakeEngine* engine = new FakeEngine;
    MTPlayerViewController controller{std::unique_ptr<MTPlayerEngine>(engine)};
    StopRecorder recorder;
    void SetUp() override { controller.setDelegate(&recorder); }
    // The recorder is destroyed before the controller, so the pointer is cleared first.
    void TearDown() override { controller.setDelegate(nullptr); }
    void playAndStart(const std::shared_ptr<IM_MediaItem>& item)
    {
        controller.playMediaItem(item);
        // Ends the loading state. Tests that want to stay in it call playMediaItem directly.
        engine->listener->playerDidStartPlay();
    }
};

} // namespace

TEST_F(PlayerFixture, SeekButtonsStepFiveSecondsWithinTheClip)
{
    playAndStart(clip(QStringLiteral("A")));
    // Going back from 2 stops at 0 instead of -3. Going forward from 58 stops at 59, one second
    // before the end of the clip, instead of 63. From 30 both buttons move the full five seconds.
    const struct {
        double at;
        bool forward;
        double expected;
    } cases[] = {{2.0, false, 0.0}, {58.0, true, 59.0}, {30.0, true, 35.0}, {30.0, false, 25.0}};
    for (const auto& c : cases) {
        engine->position = c.at;
        c.forward ? controller.clickForwardFrameBtn() : controller.clickPriviousFrameBtn();
        EXPECT_DOUBLE_EQ(engine->position, c.expected) << c.at << (c.forward ? " forward" : " back");
    }
}

TEST_F(PlayerFixture, NextAndPreviousWrapRoundTheList)
{
    const auto a = clip(QStringLiteral("A"));
    const auto b = clip(QStringLiteral("B"));
    const auto c = clip(QStringLiteral("C"));
    controller.setMediaItems({a, b, c});
    playAndStart(c);
    // C is the last of the three, so the next one is A again.
    controller.playNextMedia();
    EXPECT_EQ(controller.currentItem(), a);
    // Loading: a second step waits for the start.
    controller.playNextMedia();
    EXPECT_EQ(controller.currentItem(), a);
    engine->listener->playerDidStartPlay();
    controller.playPrevMeida();
    EXPECT_EQ(controller.currentItem(), c);
    // Three entries for four requests: the step asked for during loading never reached the engine.
    EXPECT_EQ(engine->calls,
              (QStringList{QStringLiteral("play C"), QStringLiteral("play A"), QStringLiteral("play C")}));
}

TEST_F(PlayerFixture, ASingleClipEndsStoppedWithoutTellingTheDelegate)
{
    const auto a = clip(QStringLiteral("A"));
    controller.setMediaItems({a});
    playAndStart(a);
    // Set before the callback, so that a controller that asks the engine while handling the stop
    // already finds it stopped.
    engine->state = FakeEngine::State::Stop;
    engine->listener->playerDidStop();
    // With one clip in the list, wrapping round would play the same clip again; the engine must
    // stay stopped instead.
    EXPECT_TRUE(engine->isStop());
    EXPECT_EQ(controller.currentItem(), a);
    EXPECT_EQ(recorder.stops, 0);
}

TEST_F(PlayerFixture, CloseWhileLoadingHidesTheSpinnerAndTellsTheDelegate)
{
    controller.startLoading();
    controller.playMediaItem(clip(QStringLiteral("A")));
    // No start is reported, so the close below happens in the middle of loading.
    ASSERT_TRUE(controller.isLoading());
    EXPECT_TRUE(controller.view()->isLoadingShown());
    controller.close();
    EXPECT_FALSE(controller.view()->isLoadingShown());
    EXPECT_TRUE(engine->isStop());
    // Closing is told to the delegate, unlike a clip that simply runs to its end.
    EXPECT_EQ(recorder.stops, 1);
}

TEST_F(PlayerFixture, TimesReadZeroWhileLoadingAndAfterReset)
{
    EXPECT_EQ(controller.elapsedText(), kMTPlayerZeroTime);
    controller.playMediaItem(clip(QStringLiteral("A"), 75));
    // Progress that arrives before the start must not show: the 12 appears only once the clip is
    // playing.
    engine->position = 12;
    engine->listener->playerDidChangedProgress();
    EXPECT_EQ(controller.elapsedText(), kMTPlayerZeroTime);
    EXPECT_EQ(controller.remainingText(), kMTPlayerZeroTime);
    EXPECT_FALSE(controller.slider()->isEnabled());
    EXPECT_FALSE(controller.transportEnabled());
    engine->listener->playerDidStartPlay();
    EXPECT_EQ(controller.elapsedText(), QStringLiteral("00:00:12"));
    // 75 - 12 = 63 seconds, which is one minute and three.
    EXPECT_EQ(controller.remainingText(), QStringLiteral("00:01:03"));
    EXPECT_FLOAT_EQ(controller.slider()->value(), 12.0f);
    EXPECT_TRUE(controller.transportEnabled());
    // A drag pauses the playing clip, seeks in joined time and plays on.
    controller.playSliderBarDidStartDragging(controller.slider());
    EXPECT_TRUE(engine->isPause());
    controller.playSliderBarDidChangeValue(controller.slider(), 20);
    controller.playSliderBarDidStopDragging(controller.slider());
    EXPECT_TRUE(engine->isPlay());
    EXPECT_EQ(engine->seeks.last(), 20.0);
    controller.playMediaItem(clip(QStringLiteral("B")));
    // The new clip is still loading, so the times of the old one must be gone already.
    EXPECT_EQ(controller.elapsedText(), kMTPlayerZeroTime);
    EXPECT_EQ(controller.remainingText(), kMTPlayerZeroTime);
}

TEST_F(PlayerFixture, TheTransportBarIsRaisedOverAFreshPlayerView)
{
    controller.view()->show();
    playAndStart(clip(QStringLiteral("A")));
    // A new picture view lands on top, as a recreated player view does.
    engine->createPlayerRect(QRectF(0, 0, 720, 405), controller.view());
    engine->frame->show();
    engine->listener->playerViewDidRecreate();
    const QPoint inBar = controller.transportBar()->geometry().center();
    QWidget* hit = controller.view()->childAt(inBar);
    // childAt returns the deepest widget, which may be a button on the bar, so the loop climbs
    // through the parents. If the picture view covered the bar, the climb would end at null.
    while (hit && hit != controller.transportBar()) {
        hit = hit->parentWidget();
    }
    EXPECT_EQ(hit, controller.transportBar());
}

TEST(MTPlayerViewController, LoadMediaWithPathProbesTheFile)
{
    const QString movie = MediaFixtures::videoWithAudio();
    const auto item = MTPlayerViewController::loadMediaWithPath(movie);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->hasVideo());
    EXPECT_GT(item->length(), 0.5);
    // A path that cannot be opened gives an empty result, not a clip without video.
    EXPECT_FALSE(MTPlayerViewController::loadMediaWithPath(movie + QStringLiteral(".missing")));
}
