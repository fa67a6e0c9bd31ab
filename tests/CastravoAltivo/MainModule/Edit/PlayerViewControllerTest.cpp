/*
 * Drives a real preview controller in a shown window: loading, stepping between items and frames,
 * dragging and seeking, snapshots, full screen and the cover picture. The fixture builds the
 * controller, gives it a recording delegate and offers load(), which returns once the item plays.
 * Playback runs on its own clock, so the tests poll with a time limit or compare positions within
 * a tolerance instead of expecting exact times. Files go below the test home folder or into the
 * default snapshot folder.
 */
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/SnapshotFolder.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/EditBackgroundView.h"
#include "MainModule/Edit/Player/PlayerBackgroundView.h"
#include "MainModule/Edit/Player/PlayerProgressView.h"
#include "MainModule/Edit/Player/PlayerViewControllerDelegate.h"
#include "Platform/UserDefaults.h"
#include "support/LumivarFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Notes each item the controller wants to change to and answers with accept. It does not load the
// item, so the controller's current item stays the same after a yes as well as after a no.
struct ItemAsker : PlayerViewControllerDelegate {
    bool accept = true;
    QList<std::shared_ptr<IM_MediaItem>> asked;
    bool answersChangedMediaItem() const override { return true; }
    bool playerViewCtrlChangedMediaItem(PlayerViewController*, const std::shared_ptr<IM_MediaItem>& item) override
    {
        asked << item;
        return accept;
    }
};

class PlayerViewControllerTest : public ::testing::Test {
protected:
    // The theme and the UI configuration are set before the controller is built, and the window is
    // exposed before a test sends mouse events to it.
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        preview = std::make_unique<PlayerViewController>();
        preview->view()->resize(640, 400);
        preview->initPlayerWithOptionHeight(40, true);
        preview->setDelegate(&asker);
        preview->view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview->view()));
    }

    std::shared_ptr<IM_MediaItem> clip(double seconds = 10.0)
    {
        return LumivarFixtures::probed(LumivarFixtures::indexedClip(seconds));
    }
    // Starts the item and returns once it has loaded and is playing, so callers that need a still
    // picture call playOrPause() afterwards. A timeout is recorded as a failure and leaves this
    // helper, not the calling test.
    void load(const std::shared_ptr<IM_MediaItem>& item)
    {
        preview->resetMediaItem(item);
        preview->playOrPause();
        ASSERT_TRUE(TestWait::until([&] { return !preview->isLoading() && preview->isPlay(); }, 20000));
    }
    // The playback position in seconds, as the player reports it.
    double at() const { return preview->effectPlayer()->virtualProgressTime(); }

    // Declared before preview and so destroyed after it, which keeps the delegate pointer valid
    // for the controller's whole life.
    ItemAsker asker;
    std::unique_ptr<PlayerViewController> preview;
};

} // namespace

TEST_F(PlayerViewControllerTest, PreviousAndNextWrapAskTheDelegateAndWaitForTheLoad)
{
    const auto a = clip();
    // The paths need not exist: b and c serve as identities for the delegate to record and are not
    // loaded.
    const auto b = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/b.mp4"));
    const auto c = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/c.mp4"));
    preview->resetMediaItemArray({a});
    preview->resetMediaItem(a);
    ASSERT_TRUE(preview->isLoading());
    EXPECT_FALSE(preview->progressBar()->isEnabled());
    // Three items are set while a still loads, so that the loading state, and not a lack of
    // neighbours, is what makes back() and next() do nothing.
    preview->resetMediaItemArray({a, b, c});
    preview->back();
    preview->next();
    EXPECT_TRUE(asker.asked.isEmpty()) << "ignored while the item loads";
    preview->playOrPause();
    ASSERT_TRUE(TestWait::until([&] { return !preview->isLoading(); }, 20000));
    EXPECT_TRUE(preview->progressBar()->isEnabled());

    preview->resetMediaItemArray({a});
    preview->back();
    EXPECT_TRUE(asker.asked.isEmpty()) << "one item: nothing to step to";
    preview->resetMediaItemArray({a, b, c});
    preview->back();
    preview->next();
    // The current item is a at index 0, so back() wraps to c. The delegate loads nothing, the
    // index stays 0, and next() therefore asks for b, not for a again.
    EXPECT_EQ(asker.asked, (QList<std::shared_ptr<IM_MediaItem>>{c, b}));
    EXPECT_FALSE(preview->previousButton()->isEnabled()) << "until the accepted item starts";
    asker.accept = false;
    asker.asked.clear();
    // Calls the method directly, so the request still reaches the delegate while the buttons are
    // disabled.
    preview->next();
    EXPECT_EQ(asker.asked.size(), 1);
    EXPECT_EQ(preview->mediaItem(), a) << "a refusal keeps the item";
}

TEST_F(PlayerViewControllerTest, PlayAfterFrameStepsStartsFromTheSteppedFrame)
{
    load(clip());
    // Lets playback get away from the start, so that resuming from 0 could not pass for resuming
    // from the stepped frame.
    QTest::qWait(400);
    preview->playOrPause();
    ASSERT_TRUE(preview->isPause());
    for (int i = 0; i < 3; ++i) {
        preview->nextFrame();
    }
    // The steps are applied asynchronously; a position read while an edit is pending could be that
    // of an earlier frame.
    ASSERT_TRUE(TestWait::until([&] { return !preview->effectPlayer()->hasPendingEdit(); }));
    QTest::qWait(300);
    const double stepped = at();
    ASSERT_TRUE(preview->isFrameStepped());
    preview->playOrPause();
    EXPECT_FALSE(preview->isFrameStepped());
    EXPECT_TRUE(preview->isPlay());
    QTest::qWait(80);
    // One millisecond of slack allows for rounding. The upper bound covers the 80 ms of playback
    // waited for above and still catches a jump ahead.
    EXPECT_GE(at(), stepped - 0.001);
    EXPECT_LT(at(), stepped + 0.3);
}

TEST_F(PlayerViewControllerTest, ASliderDragPausesAPlayingPreviewOnlyForTheDrag)
{
    load(clip());
    PlayerProgressView* bar = preview->progressBar();
    ASSERT_TRUE(bar->isVisible());
    auto drag = [&] {
        const QPoint from(bar->width() / 3, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        for (int dx : {10, 20, 30}) {
            // The moves are built by hand so that they carry the left button as held, which is
            // what makes them a drag. They end 30 px to the right of the press, where the callers
            // release.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
                             QPointF(bar->mapToGlobal(from + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        }
    };
    drag();
    EXPECT_TRUE(preview->isPause());
    EXPECT_TRUE(preview->isPausedForDrag());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3 + 30, bar->height() / 2));
    EXPECT_TRUE(preview->isPlay());
    EXPECT_FALSE(preview->isPausedForDrag());

    // The first drag ended in playback, so this call pauses, and the second drag then starts from
    // a paused preview.
    preview->playOrPause();
    drag();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3 + 30, bar->height() / 2));
    EXPECT_TRUE(preview->isPause()) << "a paused preview stays paused";
}

TEST_F(PlayerViewControllerTest, SeeksAreHeldWithinTheItem)
{
    load(clip());
    preview->playOrPause();
    // The slider counts in milliseconds: 25000 on a 10 s clip is cut to 10000. The player's time
    // is compared with 9.8 because the last picture begins a little before the end.
    preview->CustomSliderBarChangePosValue(preview->progressBar(), 25000);
    EXPECT_TRUE(TestWait::until([&] { return at() > 9.8; })) << at();
    EXPECT_TRUE(TestWait::until([&] { return preview->progressBar()->pos() == 10000; }));
    // A negative time is cut to 0, and the progress bar has to follow the player there.
    preview->seek(-3.0, false);
    EXPECT_TRUE(TestWait::until([&] { return at() < 0.05; })) << at();
    EXPECT_TRUE(TestWait::until([&] { return preview->progressBar()->pos() == 0; }));
}

TEST_F(PlayerViewControllerTest, SnapshotsTakeTheFirstFreeNameAndAMadeFolderIsNotOpenToAll)
{
    const auto item = clip();
    load(item);
    preview->playOrPause();
    // A snapshot needs a decoded picture, and being paused does not yet prove that there is one.
    ASSERT_TRUE(LumivarFixtures::waitForPicture(*preview->effectPlayer()->playback()));
    const QString folder = TestHome::path() + QStringLiteral("/snaps");
    QDir().mkpath(folder);
    CommonFunUI::setDir(folder, SNAPFOLDERPATH);
    item->setDstTitle(QStringLiteral("clip"));
    // Occupies number 00000 with the five bytes of "taken"; the size check below uses that length
    // to prove the file was left alone.
    TestHome::writeFile(folder + QStringLiteral("/clip_00000.jpg"), "taken");
    EXPECT_EQ(preview->snapshot(), folder + QStringLiteral("/clip_00001.jpg"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/clip_00001.jpg")).size() > 0);
    EXPECT_EQ(QFile(folder + QStringLiteral("/clip_00000.jpg")).size(), 5) << "never overwritten";
    // Without a title the name is built on "snapshot", and the numbering starts at 00000 because
    // no such file is in the folder.
    item->setDstTitle(QString());
    EXPECT_EQ(SnapshotFolder::GetSnapshotName(folder, QString(), QStringLiteral(".jpg")),
              folder + QStringLiteral("/snapshot_00000.jpg"));

    // A setting that names no folder falls back to the default one, made with the umask's rights.
    CommonFunUI::setDir(TestHome::path() + QStringLiteral("/gone"), SNAPFOLDERPATH);
    const QString fallback = SnapshotFolder::defaultFolder();
    // The default folder must be absent, or its rights would be those of an earlier creation and
    // not the ones checked below.
    QDir(fallback).removeRecursively();
    // The umask belongs to the whole process, so it is put back right after the one call that
    // needs it. A folder made with 0777 under mask 022 ends up as 0755.
    const mode_t old = ::umask(022);
    const QString written = preview->snapshot();
    ::umask(old);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(QFileInfo(written).absolutePath(), fallback);
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/Ostrelle Castravo")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(PlayerViewControllerTest, FullScreenTakesTheOutputViewAndLeavingItResumesPlayback)
{
    load(clip());
    // Remembered before the switch, because the output view changes its parent in full screen and
    // must come back to this very widget.
    QWidget* host = preview->effectPlayerView();
    QTest::mouseDClick(preview->outputView(), Qt::LeftButton);
    ASSERT_TRUE(preview->isFullScreen());
    ASSERT_TRUE(preview->fullScreenWindow());
    EXPECT_EQ(preview->outputView()->window(), preview->fullScreenWindow());
    EXPECT_TRUE(preview->fullScreenWindow()->isVisible());
    // Moving the pointer over the picture is what brings up the control bar in full screen.
    QTest::mouseMove(preview->outputView(), QPoint(50, 50));
    EXPECT_TRUE(preview->fullScreenBarView()->isVisible());

    preview->exitFullScreen();
    EXPECT_FALSE(preview->isFullScreen());
    EXPECT_EQ(preview->outputView()->parentWidget(), host);
    EXPECT_FALSE(preview->fullScreenBarView()->isVisible());
    EXPECT_TRUE(preview->isPlay()) << "paused to leave, resumed after";
    EXPECT_TRUE(preview->controlBarView()->isVisible());
}

TEST(PlayerViewControllerCover, PicturesOutsideTheRangeBecome120Square)
{
    QImage square(200, 200, QImage::Format_RGB32);
    square.fill(Qt::red);
    EXPECT_EQ(PlayerViewController::coverPicture(square).size(), QSize(200, 200));
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(PlayerViewController::coverPicture(small).size(), QSize(120, 120));
    // The height of 200 is within the range, as the first case shows, but the width of 310 is not,
    // and one side outside is enough. The picture is left unfilled because only its size is
    // compared.
    EXPECT_EQ(PlayerViewController::coverPicture(QImage(310, 200, QImage::Format_RGB32)).size(), QSize(120, 120));
    EXPECT_TRUE(PlayerViewController::coverPicture(QImage()).isNull());
}
