/*
 * Drives the edit window with synthetic mouse and key events and checks tab choice, closing and
 * the list of changed items. runModalWithMediaItem() blocks until the window closes, so run()
 * registers a callback first, and that callback does the clicking while the dialog is up. Waiting
 * for the preview is a separate step, because Save, Cancel and close have no effect before it is
 * ready. What outlives the dialog is read from the controller and the item once run() has
 * returned.
 */
#include "MainModule/Edit/Effect/EffectWindowController.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "support/LumivarFixtures.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The click goes to the bar itself, at the centre of the frame it reports for the tag, so the
// bar's own hit testing chooses the tab.
void clickTab(EffectWindowController& w, int tag)
{
    QVToolBar* bar = w.toolBar();
    const QRectF frame = bar->getItemFrame(bar->toolBarItemWithTag(tag));
    QTest::mouseClick(bar, Qt::LeftButton, {}, frame.center().toPoint());
}

// The tag whose pane the box shows, -1 when none or several.
int shownPane(const EffectWindowController& w)
{
    int shown = -1;
    for (int tag = 0; tag < EffectWindowController::kPaneCount; ++tag) {
        if (w.paneView(tag)->isVisible()) {
            if (shown >= 0) {
                return -1;
            }
            shown = tag;
        }
    }
    return shown;
}

class EffectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }

    // Runs a window of `type` over `item`; `act` drives it once shown (not waiting for ready).
    void run(EffectWindowController& w, const std::shared_ptr<IM_MediaItem>& item, int32_t type,
             const std::function<void(EffectWindowController&)>& act)
    {
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
            act(w);
            // A failed ASSERT inside `act` returns from that callback alone and leaves the dialog
            // open. Closing it here ends the modal loop, so the test fails instead of hanging.
            if (w.window()->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                w.window()->done(-1);
            }
        });
        EXPECT_EQ(w.runModalWithMediaItem(item, type, QRect(), false), 0);
    }
    // A timeout here is a fatal failure of this helper only; the calling callback still runs on.
    static void waitReady(EffectWindowController& w)
    {
        ASSERT_TRUE(TestWait::until(
            [&] { return w.isPlayerReady() && w.playerCtrl()->isPlay() && !w.playerCtrl()->isLoading(); }, 20000));
    }
    std::shared_ptr<IM_MediaItem> clip(double seconds = 4.0)
    {
        return LumivarFixtures::probed(LumivarFixtures::indexedClip(seconds));
    }
};

} // namespace

TEST_F(EffectWindowTest, OpensOnTheTabOfItsTypeAndCancelWithoutChangesClosesEmpty)
{
    struct Case {
        int32_t type;
        int tag;
    };
    // Types count from 1 and tags from 0, so type 4 opens tag 3. Type 9 follows no such rule and
    // opens tag 1.
    for (const Case c : {Case{1, 0}, Case{4, 3}, Case{2, 1}, Case{9, 1}}) {
        SCOPED_TRACE(c.type);
        const auto item = clip();
        item->removeAllTrimSections();
        EffectWindowController w(c.type);
        w.setReadyDelayMs(100);
        run(w, item, c.type, [&](EffectWindowController& win) {
            EXPECT_EQ(win.selectedTag(), c.tag);
            EXPECT_EQ(shownPane(win), c.tag);
            EXPECT_EQ(win.tabIndicator()->optionIndex(), uint64_t(c.tag));
            waitReady(win);
            if (c.type == 1) {
                // The crop tab's action runs at the load and once more after opening.
                ASSERT_TRUE(TestWait::until([&] { return win.tabActionCount(0) == 2; }, 3000));
            }
            click(win.cancelButton());
        });
        // Filling in the missing trim section does not count as a change, so the list stays empty.
        EXPECT_TRUE(w.changedMediaItemArray().isEmpty());
        ASSERT_EQ(item->trimSections().size(), 1) << "an item without sections keeps its whole length";
        EXPECT_DOUBLE_EQ(item->trimSections().first()->start(), 0.0);
        EXPECT_DOUBLE_EQ(item->trimSections().first()->length(), item->length());
        EXPECT_FALSE(w.playerCtrl()->mediaItem()) << "the preview is cleared";
    }
}

TEST_F(EffectWindowTest, TabClicksSwitchPanesAndSaveWaitsForTheReadyPreview)
{
    EffectWindowController w(EffectWindowController::kTypeEffect);
    // The longer delay keeps the window unready while the three early attempts to close it are
    // made.
    w.setReadyDelayMs(700);
    run(w, clip(), EffectWindowController::kTypeEffect, [&](EffectWindowController& win) {
        click(win.saveButton());
        click(win.cancelButton());
        win.window()->close();
        EXPECT_TRUE(win.window()->isVisible()) << "nothing closes while the preview loads";
        // Tag 1 was already showing, and its action ran once at opening, so coming back to it last
        // makes its count 2 while the others reach 1.
        for (int tag : {4, 2, 3, 0, 1}) {
            clickTab(win, tag);
            EXPECT_EQ(win.selectedTag(), tag);
            EXPECT_EQ(shownPane(win), tag);
            EXPECT_EQ(win.tabActionCount(tag), tag == 1 ? 2 : 1);
        }
        waitReady(win);
        // Space pauses only a preview that is playing, which waitReady() has made sure of.
        QTest::keyClick(win.window(), Qt::Key_Space);
        EXPECT_TRUE(win.playerCtrl()->isPause());
        click(win.saveButton());
    });
    EXPECT_TRUE(w.changedMediaItemArray().isEmpty()) << "nothing changed";
}

// Both apply calls feed one list in order of first use: b, then a. The second b and the null item
// add nothing.
TEST_F(EffectWindowTest, ApplyToAllListsEachItemOnceInOrder)
{
    EffectWindowController w;
    const auto a = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/a.mp4"));
    const auto b = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/b.mp4"));
    w.applyEffectToMediaItem(b);
    w.applyWatermarkToMediaItem(a);
    w.applyEffectToMediaItem(b);
    w.applyWatermarkToMediaItem(nullptr);
    EXPECT_EQ(w.changedMediaItemArray(), (QList<std::shared_ptr<IM_MediaItem>>{b, a}));
}

// Halves are cut toward zero: (300 - 201) / 2 = 49.5 gives 49, so x = 100 + 49 = 149. For a window
// larger than its parent, (100 - 301) / 2 = -100.5 gives -100, not -101.
TEST(EffectWindowGeometry, TheWindowIsCentredOverItsParentByTruncatedHalves)
{
    EXPECT_EQ(EffectWindowController::originOverParent(QRect(100, 100, 300, 200), QSize(201, 101)), QPoint(149, 149));
    EXPECT_EQ(EffectWindowController::originOverParent(QRect(0, 0, 100, 100), QSize(301, 201)), QPoint(-100, -50));
}
