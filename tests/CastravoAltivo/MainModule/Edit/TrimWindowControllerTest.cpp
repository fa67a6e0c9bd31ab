/*
 * Drives a modal trim window with synthetic clicks and keys, then checks its return code, the
 * item's trim sections and the stored merge-box setting. Most tests go through run(), which
 * registers a callback for the dialog before starting the modal call, because that call returns
 * only once the dialog has ended. The callback waits for the preview, pauses it and hands the
 * window to the test's own steps, which are expected to close it. The merge-box setting lives in
 * the shared user defaults, so it is put back to 1 before each test and before each table row.
 */
#include "MainModule/Edit/Trim/TrimWindowController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "Platform/UserDefaults.h"
#include "support/LumivarFixtures.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Coordinates are local to the widget, so its own rect() centre is the point to hit wherever the
// window stands.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

class TrimWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Theme, configuration and stored setting are in place before any window is built, so a
        // box state left by an earlier test cannot leak in.
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        UserDefaults::standard().setInteger(1, KUDKeyTrimMergeCheckBtnState);
    }

    // Runs the window over `item`; `act` drives it once it takes input, with the preview paused.
    int run(const std::shared_ptr<IM_MediaItem>& item, const std::function<void(TrimWindowController&)>& act,
            QRect parent = QRect(), bool waitReady = true)
    {
        // The window is a local that the callback captures by reference; it stays alive because
        // the modal call below runs inside this same scope.
        TrimWindowController trim;
        // The short delay keeps normal runs quick. The 800 ms one leaves a gap in which `act` can
        // run while the player is still not ready.
        trim.setReadyDelayMs(waitReady ? 100 : 800);
        // This has to be registered before runModalWithMediaItem, since nothing after that call
        // runs until the window is closed.
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
            if (waitReady) {
                // All three conditions are needed: the Space key below toggles playback, so
                // pressing it before the preview really plays would not leave it paused.
                ASSERT_TRUE(TestWait::until([&] { return trim.isPlayerReady() && trim.playerCtrl()->isPlay() && !trim.playerCtrl()->isLoading(); },
                    20000));
                // With playback stopped, the playhead moves only when a test moves it, so times
                // can be compared within a millisecond or two.
                QTest::keyClick(trim.window(), Qt::Key_Space);
                ASSERT_TRUE(trim.playerCtrl()->isPause());
            }
            act(trim);
            // If `act` leaves the window open, the modal call would never return. Ending it with
            // -1, a code no test expects, turns a hang into a failure.
            if (trim.window()->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                trim.window()->done(-1);
            }
        });
        return trim.runModalWithMediaItem(item, parent, false);
    }

    std::shared_ptr<IM_MediaItem> clip(double seconds = 10.0)
    {
        return LumivarFixtures::probed(LumivarFixtures::indexedClip(seconds));
    }

    // Moves the vernier to `ms` and cuts there. The time and its pixel position are passed
    // together, and the pixel is computed by the same timeline so that the two agree. The ASSERT
    // leaves only this helper, not the calling test.
    static void cutAt(TrimWindowController& trim, int64_t ms)
    {
        TimelineViewController* timeline = trim.timelineCtrl();
        timeline->vernierCurrrentTime(ms, timeline->timeToPixel(ms));
        ASSERT_TRUE(trim.cutButton()->isEnabled());
        click(trim.cutButton());
    }
    // Call this before the click that opens the box: the click does not return until the box is
    // answered. In the table below 1 stands for No and 2 for Save.
    static void answerBox(int answer)
    {
        ModalWait::whenShown<MGMessageBox>([answer](MGMessageBox& box) { box.done(answer); });
    }
};

} // namespace

// Each row opens a fresh item with the given sections, closes the window in one way and checks
// three results: the return code, the sections left on the item and the stored box state.
TEST_F(TrimWindowTest, CloseButtonsAnswerAsTheSectionsAndTheBoxSay)
{
    // `result` is what the modal call returns, and `after` lists the sections as "start+length" in
    // seconds, so "3+2" runs from 3 s to 5 s.
    struct Case {
        const char* name;
        QList<std::pair<double, double>> sections; // at opening
        std::function<void(TrimWindowController&)> act;
        int result;
        QStringList after;
        int storedBox; // "TrimMergeCheckBtnState" after the run
    };
    // With the box on, OK returns 0 for three untouched sections but 1 for a single section or
    // after a split. With the box off, the three sections return 2. Cancel returns 0 unless the
    // user chooses Save, which returns 1 as OK does.
    const QList<Case> cases{
        {"no sections, Cancel", {}, [](TrimWindowController& t) { click(t.cancelButton()); }, 0, {"0+10"}, 1},
        {"three sections, OK",
         {{0, 2}, {3, 2}, {6, 2}},
         [](TrimWindowController& t) {
             // The box opens with the stored value 1, and three sections leave something to
             // delete.
             EXPECT_EQ(t.mergeBox()->state(), 1);
             EXPECT_TRUE(t.deleteButton()->isEnabled());
             click(t.okButton());
         },
         0,
         {"0+2", "3+2", "6+2"},
         1},
        {"three sections, box off, OK",
         {{0, 2}, {3, 2}, {6, 2}},
         [](TrimWindowController& t) {
             // One click turns the box off, which changes the answer from 0 to 2 and is stored as
             // 0.
             click(t.mergeBox());
             click(t.okButton());
         },
         2,
         {"0+2", "3+2", "6+2"},
         0},
        {"one section with the default, OK",
         {{1, 5}},
         [](TrimWindowController& t) {
             // The only section cannot be deleted, so the button stays disabled until a cut makes
             // a second one.
             EXPECT_FALSE(t.deleteButton()->isEnabled());
             click(t.okButton());
         },
         1,
         {"1+5"},
         1},
        {"a split, OK",
         {},
         [](TrimWindowController& t) {
             // No section was added, so the whole 10 s clip is cut: 4000 ms splits 0+10 into 0+4
             // and 4+6.
             cutAt(t, 4000);
             EXPECT_TRUE(t.deleteButton()->isEnabled());
             click(t.okButton());
         },
         1,
         {"0+4", "4+6"},
         1},
        {"a split, Cancel, No",
         {{0, 8}},
         [](TrimWindowController& t) {
             // The cut splits 0+8 while the window is open, but answering No must leave the item
             // with its single 0+8.
             cutAt(t, 4000);
             answerBox(1);
             click(t.cancelButton());
         },
         0,
         {"0+8"},
         1},
        {"a split, Cancel, Save",
         {{0, 8}},
         [](TrimWindowController& t) {
             // The same cut answered with Save keeps both halves: 0+4 and 4+4, together the
             // original 8 s.
             cutAt(t, 4000);
             answerBox(2);
             click(t.cancelButton());
         },
         1,
         {"0+4", "4+4"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row that switches the box off stores 0, so the setting is restored for every row.
        UserDefaults::standard().setInteger(1, KUDKeyTrimMergeCheckBtnState);
        const auto item = clip();
        // Clearing first means that the item holds only the sections of this row.
        item->removeAllTrimSections();
        for (const auto& [start, length] : c.sections) {
            item->addTrimSection(std::make_shared<TrimSection>(start, length));
        }
        EXPECT_EQ(run(item, c.act), c.result);
        EXPECT_EQ(LumivarFixtures::sectionsText(*item), c.after);
        EXPECT_EQ(UserDefaults::standard().integerForKey(KUDKeyTrimMergeCheckBtnState), c.storedBox);
    }
}

TEST_F(TrimWindowTest, TypedTimesSeekAndOutOfRangeDigitsAreRefused)
{
    // The clip lasts 12 s so that the typed 10.96 s lies inside it and is not held at the end.
    run(clip(12.0), [](TrimWindowController& t) {
        // Field 2 takes seconds and field 3 frames. At 25 frames a second, frame 24 lies 24 × 0.04
        // = 0.96 s into its second, so the target is 10.96 s.
        const QList<std::pair<int, const char*>> typed{{0, "00"}, {1, "00"}, {2, "10"}, {3, "24"}};
        for (const auto& [index, text] : typed) {
            QLineEdit* field = t.timeField(index);
            click(field);
            // Selecting everything makes the typed digits replace the old text, and Return then
            // commits the field.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
        }
        // The seek may take a while to reach the player, so its position and the timeline's
        // playhead are both polled. The player counts in seconds, the playhead in milliseconds.
        EXPECT_TRUE(TestWait::until(
            [&] { return std::abs(t.playerCtrl()->effectPlayer()->virtualProgressTime() - 10.96) < 0.002; }))
            << t.playerCtrl()->effectPlayer()->virtualProgressTime();
        EXPECT_TRUE(TestWait::until([&] { return std::abs(t.timelineCtrl()->playheadTime() - 10960) <= 1; }))
            << t.timelineCtrl()->playheadTime();

        QLineEdit* frames = t.timeField(3);
        click(frames);
        QTest::keyClick(frames, Qt::Key_A, Qt::ControlModifier);
        // The highest frame number is 24. The 2 is accepted, but the 5 would make 25 and is
        // refused, so "2" remains.
        QTest::keyClicks(frames, QStringLiteral("25"));
        EXPECT_EQ(frames->text(), QStringLiteral("2"));
        QTest::keyClick(frames, Qt::Key_Return);
        click(t.okButton());
    });
}

TEST_F(TrimWindowTest, ArrowsStepByTheFocusedFieldsUnitWithinTheItem)
{
    run(clip(), [](TrimWindowController& t) {
        // Waits until the player has arrived, because an arrow clicked earlier would step from the
        // old position.
        auto seekTo = [&](int64_t ms) {
            t.timelineCtrl()->seekPlayerToPosition(ms, false);
            ASSERT_TRUE(TestWait::until(
                [&] { return std::abs(t.playerCtrl()->effectPlayer()->virtualProgressTime() - ms / 1000.0) < 0.001; }));
        };
        seekTo(2000);
        // With no time field focused, the arrows step by about one frame, so this must hold before
        // the first click.
        ASSERT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        click(t.redArrowButton());
        EXPECT_NEAR(t.fieldsTime(), 1.96, 0.001) << "2 s less 0.03 s shows frame 24 of second 1";
        // The first arrow moved the position, so the second step needs its own start at 2 s.
        seekTo(2000);
        click(t.incArrowButton());
        EXPECT_NEAR(t.fieldsTime(), 2.04, 0.001);

        // Focus in field 0 makes the hour the step. 3600 s forward from about 2 s is held at 10 s,
        // and an hour back is held at 0.
        click(t.timeField(0));
        ASSERT_EQ(QApplication::focusWidget(), t.timeField(0));
        click(t.incArrowButton());
        EXPECT_EQ(QApplication::focusWidget(), t.timeField(0)) << "the arrow takes no focus";
        EXPECT_NEAR(t.fieldsTime(), 10.0, 0.001) << "an hour on is held at the item's end";
        click(t.redArrowButton());
        EXPECT_NEAR(t.fieldsTime(), 0.0, 0.001);
        click(t.okButton());
    });
}

TEST_F(TrimWindowTest, NothingClosesItBeforeThePreviewIsReadyAndAZeroParentCentresIt)
{
    // The position is copied out while the window is open, since run() destroys the window before
    // it returns.
    QPoint shownAt;
    const int result = run(
        clip(),
        [&](TrimWindowController& t) {
            shownAt = t.window()->pos();
            // All three ways of closing are tried before the player is ready, and the window must
            // survive each of them.
            click(t.okButton());
            click(t.cancelButton());
            t.window()->close();
            EXPECT_TRUE(t.window()->isVisible());
            // Once the player is ready the same OK button works, which gives the result 1 below.
            ASSERT_TRUE(TestWait::until([&] { return t.isPlayerReady(); }));
            click(t.okButton());
        },
        QRect(), false);
    EXPECT_EQ(result, 1);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // An empty parent rectangle centres the window on the available screen area: the centre less
    // half the default width and height.
    EXPECT_EQ(shownAt, screen.center() - QPoint(TrimWindowController::kDefaultWidth / 2,
                                                TrimWindowController::kDefaultHeight / 2));

    run(
        clip(), [&](TrimWindowController& t) {
            shownAt = t.window()->pos();
            click(t.okButton());
        },
        QRect(100, 50, 1200, 900));
    // With a real parent the window is centred on it: the parent's corner plus half of the space
    // left over in each direction.
    EXPECT_EQ(shownAt, QPoint(100 + (1200 - TrimWindowController::kDefaultWidth) / 2,
                              50 + (900 - TrimWindowController::kDefaultHeight) / 2));
}

// An item that cannot be opened leaves the preview empty; the window still takes input and closes.
TEST_F(TrimWindowTest, AnItemThatFailsToOpenStillLetsTheWindowWork)
{
    // Nothing can be probed from a missing path, so the length and the video flag are set by hand.
    auto missing = std::make_shared<IM_MediaItem>(QStringLiteral("/nonexistent/missing.mp4"));
    missing->setLength(5.0);
    missing->setHasVideo(true);
    TrimWindowController trim;
    trim.setReadyDelayMs(100);
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
        // run() cannot be used here, as it waits for playback, which a failed open never reaches.
        // This wait asks only for readiness and the end of loading.
        ASSERT_TRUE(TestWait::until([&] { return trim.isPlayerReady() && !trim.playerCtrl()->isLoading(); }));
        EXPECT_FALSE(trim.playerCtrl()->isPlay());
        click(trim.cancelButton());
        if (trim.window()->isVisible()) {
            ADD_FAILURE() << "Cancel did not close the window";
            trim.window()->done(-1);
        }
    });
    // Cancel returns 0, and the item still shows one section over the 5 s set by hand.
    EXPECT_EQ(trim.runModalWithMediaItem(missing, QRect(), false), 0);
    EXPECT_EQ(LumivarFixtures::sectionsText(*missing), QStringList{"0+5"});
}
