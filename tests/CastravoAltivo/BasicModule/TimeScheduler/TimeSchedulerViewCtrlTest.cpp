/*
 * Clicks the menu rows of the shared TimeSchedulerViewCtrl and checks what follows: the chosen
 * mode, the selected row, the look of a button, the usage events and the calls to delegates. The
 * fixture sets the dark theme, reloads the UI configuration and routes usage labels into its own
 * list before a test body runs. As the controller is one shared object, delegates that live on the
 * stack are taken off it before they go out of scope. The last test follows the popover from
 * opening to hiding and reuse.
 */
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrlDelegate.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/MenuItemView.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CountingDelegate : public TimeSchedulerViewCtrlDelegate {
public:
    void timeSchedulerValueDidChange(TimeSchedulerViewCtrl* ctrl) override
    {
        ++calls;
        lastMode = ctrl->timeMode();
    }
    int calls = 0;
    int32_t lastMode = -1;
};

// The QObject base gives the delegate a destruction that can be observed. A plain CountingDelegate
// has none and must be removed by hand.
class QObjectDelegate : public QObject, public CountingDelegate {};

class TimeSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        // The sink holds the fixture's address, so labels may only arrive while this fixture is
        // alive.
        TimeSchedulerViewCtrl::share().setUsageEventSink([this](const QString& label) { events << label; });
    }

    // Modes count from 1 and rows from 0: mode 1 is row 0, mode 4 is row 3. A mode of 0 would ask
    // at() for index -1.
    MenuItemView* row(int32_t mode) { return TimeSchedulerViewCtrl::share().menuRows().at(mode - 1); }

    QStringList events;
};

} // namespace

// Each test case runs in its own process, so the shared controller starts fresh here.
TEST_F(TimeSchedulerTest, BeforeAnyChoiceTheButtonHasTheFallbackLook)
{
    TimeSchedulerViewCtrl& ctrl = TimeSchedulerViewCtrl::share();
    EXPECT_EQ(ctrl.timeMode(), TimeSchedulerModeNone);
    MGHoverButton button;
    // Set beforehand to show that the setup leaves an existing tool tip alone while no mode is
    // chosen.
    button.setToolTip(QStringLiteral("kept"));
    ctrl.setupTimeSchedulerUI(&button);
    EXPECT_EQ(button.imageName(), QStringLiteral("MainSlice"));
    EXPECT_EQ(button.normalSliceName(), QStringLiteral("Slice-picture-188_"));
    EXPECT_EQ(button.hoverSliceName(), QStringLiteral("Slice-picture-190_"));
    EXPECT_EQ(button.downSliceName(), QStringLiteral("Slice-picture-192_"));
    EXPECT_EQ(button.drawMode(), 0);
    EXPECT_EQ(button.toolTip(), QStringLiteral("kept"));
    // Every slice the picker names is in the catalogue.
    for (MenuItemView* item : ctrl.menuRows()) {
        EXPECT_FALSE(item->icon().isNull()) << item->title().toStdString();
        EXPECT_FALSE(item->alterIcon().isNull()) << item->title().toStdString();
    }
    EXPECT_FALSE(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-188_")).isNull());
}

TEST_F(TimeSchedulerTest, ChoicesSendUsageEventsAndReachEachDelegateOnce)
{
    TimeSchedulerViewCtrl& ctrl = TimeSchedulerViewCtrl::share();
    CountingDelegate first;
    CountingDelegate second;
    ctrl.addDelegate(&first);
    ctrl.addDelegate(&second);
    // A repeated delegate and a null one must both be ignored; the single call counted after the
    // first click proves it.
    ctrl.addDelegate(&first);
    ctrl.addDelegate(nullptr);

    QTest::mouseClick(row(TimeSchedulerModeShutdown), Qt::LeftButton);
    EXPECT_EQ(ctrl.timeMode(), TimeSchedulerModeShutdown);
    EXPECT_EQ(events, QStringList{QStringLiteral("Shutdown")});
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.lastMode, TimeSchedulerModeShutdown);
    // Selection is exclusive: of the four rows just the clicked one may be selected.
    for (int32_t mode = 1; mode <= 4; ++mode) {
        EXPECT_EQ(row(mode)->isSelected(), mode == TimeSchedulerModeShutdown) << mode;
    }
    MGHoverButton button;
    ctrl.setupTimeSchedulerUI(&button);
    EXPECT_EQ(button.normalSliceName(), QStringLiteral("Slice-picture-1140_"));
    EXPECT_EQ(button.downSliceName(), QStringLiteral("Slice-picture-1144_"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Shutdown"));

    // Emptied so that the next check sees only what the following click adds.
    events.clear();
    ctrl.removeDelegate(&second);
    QTest::mouseClick(row(TimeSchedulerModeDoNothing), Qt::LeftButton);
    EXPECT_EQ(ctrl.timeMode(), TimeSchedulerModeDoNothing);
    // Doing nothing is still a choice that changes the mode and reaches the delegates, but it
    // sends no usage label.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(row(TimeSchedulerModeShutdown)->isSelected());

    QTest::mouseClick(row(TimeSchedulerModeSleep), Qt::LeftButton);
    QTest::mouseClick(row(TimeSchedulerModeQuit), Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{QStringLiteral("Sleep"), QStringLiteral("Quit")}));
    ctrl.removeDelegate(&first);
}

TEST_F(TimeSchedulerTest, ADestroyedQObjectDelegateIsNeverCalled)
{
    TimeSchedulerViewCtrl& ctrl = TimeSchedulerViewCtrl::share();
    auto gone = std::make_unique<QObjectDelegate>();
    QObjectDelegate kept;
    ctrl.addDelegate(gone.get());
    ctrl.addDelegate(&kept);
    // Destroyed without removeDelegate, so the controller has to drop the pointer itself or the
    // next click would call a dead object.
    gone.reset();
    QTest::mouseClick(row(TimeSchedulerModeSleep), Qt::LeftButton);
    EXPECT_EQ(kept.calls, 1);
    ctrl.removeDelegate(&kept);
}

TEST_F(TimeSchedulerTest, PopoverOpensAboveAndRightOfThePointAndHidesOnResign)
{
    QWidget main;
    main.resize(800, 600);
    main.move(100, 100);
    ApplicationAppMainWindow::setDelegateMainWindow(&main);
    main.show();
    TimeSchedulerViewCtrl& ctrl = TimeSchedulerViewCtrl::share();
    ctrl.showTimeScheduler(QPoint(200, 500));
    TipBubbleWindow* popover = ctrl.popoverWindow();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->tipView(), ctrl.view());
    const QPoint anchor = main.mapToGlobal(QPoint(200, 500));
    // QRect::bottom() is the last row inside the window, so this allows a bottom edge of at most
    // anchor.y() minus the distance.
    EXPECT_LT(popover->geometry().bottom(), anchor.y() - TimeSchedulerViewCtrl::kPopoverDistance + 1);
    EXPECT_LT(popover->geometry().left(), anchor.x());
    // With the left edge before the anchor and the centre after it, the popover overlaps the point
    // a little and extends mostly to the right.
    EXPECT_GT(popover->geometry().center().x(), anchor.x());

    // Emitted by hand, so the test doesn't depend on the window system really moving the focus.
    emit popover->resignedKey();
    EXPECT_FALSE(popover->isVisible());

    ctrl.showTimeScheduler(QPoint(400, 300));
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(ctrl.popoverWindow(), popover);
    EXPECT_LT(popover->geometry().left(), main.mapToGlobal(QPoint(400, 300)).x());
    EXPECT_GT(popover->geometry().right(), main.mapToGlobal(QPoint(400, 300)).x());
    ctrl.hiddenTimeSchedulerWindow();
    EXPECT_FALSE(popover->isVisible());
    // Cleared while the local window still exists, so no pointer to it is left registered.
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
}
