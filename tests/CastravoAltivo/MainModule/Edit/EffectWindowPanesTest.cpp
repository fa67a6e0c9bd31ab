// The edit window with its Watermark and Audio panes: opening tabs, leaving an item by previous or
// next and by Save or Cancel with each answer, the replacement sound kept only by Save, and the font
// dialog reaching the pane of the selected tab.
#include "MainModule/Edit/Effect/EffectWindowController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Effect/AudioViewController.h"
#include "MainModule/Edit/Effect/WatermarkViewController.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/tagMediaInfo.h"

#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Items = QList<std::shared_ptr<IM_MediaItem>>;

// Presses 6 pixels in from the left edge at mid height, so the point stays at the left end however
// wide the widget is. Check buttons and push buttons both go through it.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
}

// Shares the modal run, the wait for the preview, typed access to the two panes and a scripted
// answer to the question box. The box is answered while the click that opened it is still being
// handled, so its message is kept in `asked` for the test to read afterwards.
class EffectWindowPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
    void run(EffectWindowController& w, const std::shared_ptr<IM_MediaItem>& item, int32_t type,
             const std::function<void(EffectWindowController&)>& act)
    {
        w.setReadyDelayMs(100);
        // Has to be registered before the blocking call below, which returns only when the window
        // has closed.
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
            act(w);
            if (w.window()->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                w.window()->done(-1);
            }
        });
        w.runModalWithMediaItem(item, type, QRect(), false);
    }
    // Returns the result instead of asserting, so that an ASSERT in the caller's own callback
    // stops that callback on a timeout.
    static bool waitReady(EffectWindowController& w)
    {
        return TestWait::until(
            [&] { return w.isPlayerReady() && w.playerCtrl()->isPlay() && !w.playerCtrl()->isLoading(); }, 20000);
    }
    static AudioViewController* audio(EffectWindowController& w)
    {
        // Panes are indexed by tag, one less than the type. The cast gives null if another kind of
        // pane sits there.
        return dynamic_cast<AudioViewController*>(w.pane(EffectWindowController::kTypeAudio - 1));
    }
    static WatermarkViewController* watermark(EffectWindowController& w)
    {
        return dynamic_cast<WatermarkViewController*>(w.pane(EffectWindowController::kTypeWatermark - 1));
    }
    // Answers the next question box with `answer` and notes its message.
    void answerNextBox(int answer)
    {
        // Cleared first, so that a message still empty after the click shows that no box came up.
        asked.clear();
        // Call this before the click that opens the box, since that click does not return until
        // the box is answered. `answer` is captured by value because the handler runs after this
        // method has returned.
        ModalWait::whenShown<MGMessageBox>([this, answer](MGMessageBox& box) {
            asked = box.messageField()->text();
            box.done(answer);
        });
    }
    std::shared_ptr<IM_MediaItem> clip() { return LumivarFixtures::probed(LumivarFixtures::indexedClip(4.0)); }

    QString asked;
};

} // namespace

// Both runs check the watermark pane, even the one opened on the audio tab, so the panes must be
// filled from the item whichever tab is showing.
TEST_F(EffectWindowPanesTest, OpensOnTheWatermarkAndAudioTabsWithTheirPanes)
{
    for (const int32_t type : {EffectWindowController::kTypeWatermark, EffectWindowController::kTypeAudio}) {
        SCOPED_TRACE(type);
        const auto item = clip();
        item->setEnableWatermark(true);
        item->watermarkEffect()->text = QStringLiteral("CA");
        EffectWindowController w(type);
        run(w, item, type, [&](EffectWindowController& win) {
            EXPECT_EQ(win.selectedTag(), type - 1);
            EXPECT_TRUE(win.paneView(type - 1)->isVisible());
            ASSERT_TRUE(waitReady(win));
            EXPECT_EQ(watermark(win)->textRadio()->state(), MGCheckButtonStateOn);
            EXPECT_EQ(watermark(win)->textField()->text(), QStringLiteral("CA"));
            EXPECT_FALSE(watermark(win)->isChanged()) << "opening on the tab is no change";
            click(win.cancelButton());
        });
        EXPECT_TRUE(w.changedMediaItemArray().isEmpty());
    }
}

// Walks through three items with one window. In this question 1 means Save, 2 means No and 0 is a
// dismissed box; the question asked on Cancel numbers its answers differently.
TEST_F(EffectWindowPanesTest, NextAsksAndSaveNoOrADismissedBoxDecideThenTheEffectTabShows)
{
    const auto a = clip();
    const auto b = clip();
    const auto c = clip();
    EffectWindowController w(EffectWindowController::kTypeAudio);
    // Previous and next move within this list, so it is set before the window runs.
    w.resetMediaItemArray({a, b, c});
    run(w, a, EffectWindowController::kTypeAudio, [&](EffectWindowController& win) {
        ASSERT_TRUE(waitReady(win));
        AudioViewController* sound = audio(win);
        WatermarkViewController* mark = watermark(win);
        sound->volumeSlider()->setValue(130);
        mark->clickText();
        mark->textField()->setText(QStringLiteral("CA"));
        // QLineEdit::setText() does not count as typing and emits no textEdited, so the handler is
        // called directly to pass the text on to the item.
        mark->controlTextDidChange();
        ASSERT_EQ(a->watermarkText(), QStringLiteral("CA"));

        // Dismissed: the item stays, with its changes, on its tab.
        answerNextBox(0);
        // The click returns only after the box has been answered, so the outcome can be checked at
        // once.
        click(win.playerCtrl()->nextButton());
        EXPECT_EQ(asked, QStringLiteral("Do you want to save the changes you have made?"));
        EXPECT_EQ(win.playerCtrl()->mediaItem(), a);
        EXPECT_EQ(win.selectedTag(), 4);
        EXPECT_EQ(a->effect()->volume, 130u);

        // "No": every record of the item back as it was; the next item on the Effect tab.
        answerNextBox(2);
        click(win.playerCtrl()->nextButton());
        EXPECT_FALSE(asked.isEmpty());
        EXPECT_EQ(win.playerCtrl()->mediaItem(), b);
        // One "No" undoes the changes of both panes: the volume goes from 130 back to 100, and the
        // watermark is off and empty again.
        EXPECT_EQ(a->effect()->volume, 100u);
        EXPECT_FALSE(a->enableWatermark());
        EXPECT_TRUE(a->watermarkText().isEmpty());
        EXPECT_EQ(win.selectedTag(), 1);
        EXPECT_TRUE(win.paneView(1)->isVisible());
        EXPECT_TRUE(win.changedMediaItemArray().isEmpty());

        // "Save": the item joins the changed list and keeps its change.
        ASSERT_TRUE(waitReady(win));
        // b was loaded by the move, so its preview had to become ready before this change and the
        // next click.
        sound->volumeSlider()->setValue(70);
        answerNextBox(1);
        click(win.playerCtrl()->previousButton());
        EXPECT_EQ(win.playerCtrl()->mediaItem(), a);
        EXPECT_EQ(b->effect()->volume, 70u);
        EXPECT_EQ(win.selectedTag(), 1);
        EXPECT_EQ(win.changedMediaItemArray(), Items{b});

        // Nothing changed: no question.
        ASSERT_TRUE(waitReady(win));
        // A marker text is set instead of calling answerNextBox(), which would clear `asked` and
        // leave a handler waiting for a box that never comes. If the marker survives, nothing was
        // asked.
        asked = QStringLiteral("none");
        click(win.playerCtrl()->previousButton());
        // Going back from a, the first item, wraps round to c, the last.
        EXPECT_EQ(win.playerCtrl()->mediaItem(), c);
        EXPECT_EQ(asked, QStringLiteral("none"));
        ASSERT_TRUE(waitReady(win));
        click(win.saveButton());
    });
    // Saving on the unchanged c adds nothing, so b is still the only entry.
    EXPECT_EQ(w.changedMediaItemArray(), Items{b});
}

TEST_F(EffectWindowPanesTest, OnlySaveKeepsTheReplacementSound)
{
    const QString mp3 = MediaFixtures::audioOnly(2.0, QStringLiteral("mp3"));
    ASSERT_FALSE(mp3.isEmpty());
    struct Case {
        const char* how;
        int answer; // the Cancel question's answer; -1 for Save
        bool kept;
    };
    // Here 2 means Save and 1 means No, the reverse of the question asked on previous and next.
    // Save, whether clicked directly or given as the answer to Cancel, must leave the same result.
    for (const Case c : {Case{"Save", -1, true}, Case{"Cancel, Save", 2, true}, Case{"Cancel, No", 1, false}}) {
        SCOPED_TRACE(c.how);
        const auto item = clip();
        EffectWindowController w(EffectWindowController::kTypeAudio);
        run(w, item, EffectWindowController::kTypeAudio, [&](EffectWindowController& win) {
            ASSERT_TRUE(waitReady(win));
            AudioViewController* sound = audio(win);
            // The chooser is replaced by one that returns the prepared file at once, so no file
            // dialog opens and blocks the test.
            sound->setFileChooser([&](QWidget*, const QString&, const QStringList&, const QString&) { return mp3; });
            click(sound->replaceCheckButton());
            click(sound->chooseButton());
            // The chosen sound is taken in asynchronously, so the volume change and the closing
            // click wait until that has ended.
            ASSERT_TRUE(TestWait::until([&] { return !sound->isAsyncPlay(); }, 20000));
            sound->volumeSlider()->setValue(120);
            if (c.answer < 0) {
                click(win.saveButton());
            } else {
                answerNextBox(c.answer);
                click(win.cancelButton());
                EXPECT_EQ(asked, QStringLiteral("Do you want to save the changes before you cancel?"));
            }
        });
        // The flag is inverted: 0 means that the replacement is used, 1 that the item keeps its
        // own sound. After "No" the flag, the path and the volume are all back at their starting
        // values, and the item is missing from the changed list.
        EXPECT_EQ(item->mediaInfo()->keepOwnSound, c.kept ? 0 : 1);
        EXPECT_EQ(item->mediaInfo()->replacementAudioPath, c.kept ? mp3 : QString());
        EXPECT_EQ(item->effect()->volume, c.kept ? 120u : 100u);
        EXPECT_EQ(w.changedMediaItemArray(), c.kept ? Items{item} : Items{});
    }
}

// changeFont() hands a font to the pane of the selected tab only, so the same call that changes
// the watermark on its own tab must leave it alone on another.
TEST_F(EffectWindowPanesTest, FontDialogReachesTheWatermarkPaneOnlyOnItsTab)
{
    const auto item = clip();
    item->setEnableWatermark(true);
    item->watermarkEffect()->text = QStringLiteral("CA");
    // Set before opening, so that the dialog can be seen to start from the item's font and not
    // from a default.
    item->watermarkEffect()->fontName = QStringLiteral("DejaVu Sans");
    EffectWindowController w(EffectWindowController::kTypeWatermark);
    run(w, item, EffectWindowController::kTypeWatermark, [&](EffectWindowController& win) {
        ASSERT_TRUE(waitReady(win));
        click(watermark(win)->fontButton());
        ASSERT_TRUE(win.fontDialog()->isVisible());
        EXPECT_EQ(win.fontDialog()->currentFont().family(), QStringLiteral("DejaVu Sans"));
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(40);
        // QFontDialog reports a new current font at once, so the item changes while the dialog is
        // still open and nothing has been accepted.
        win.fontDialog()->setCurrentFont(chosen);
        EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(item->watermarkTextFontSize(), 40u);

        win.changeViewByEditType(EffectWindowController::kTypeSubtitle);
        QFont other(QStringLiteral("DejaVu Sans Mono"));
        other.setPointSize(20);
        // Called directly, without the dialog, to show that the selected tab alone decides whether
        // the font is passed on.
        win.changeFont(other);
        EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif")) << "another tab's font is dropped";
        // For the question asked on Cancel, 2 is Save, so the first font is kept and the item is
        // listed as changed.
        answerNextBox(2);
        click(win.cancelButton());
    });
    EXPECT_EQ(w.changedMediaItemArray(), Items{item}) << "Cancel answered Save";
    EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif"));
}
