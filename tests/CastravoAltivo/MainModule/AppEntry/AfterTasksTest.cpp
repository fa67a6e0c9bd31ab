/*
 * These tests follow what happens when the scheduled tasks end: a mode is chosen from the
 * scheduler's menu, the notification is posted, and the main window's controller either does
 * nothing, allows sleep or opens the countdown. A fake logind on a private bus records the power
 * calls, so the machine running the tests is not shut down. The fixture starts each test with the
 * sleep lock held, which lets a test see whether it was released.
 */
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "BasicModule/TimeScheduler/TimingAlertWnd.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "Foundation/CocoaControl/View/MenuItemView.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/LoginManager.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/MacOSXManager.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "Platform/NotificationCenter.h"

#include "FakePages.h"
#include "support/FakeLogind.h"
#include "support/PrivateSessionBus.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test runs in its own process, so the bus set here is the one the shared power switch and the
// sleep and shut-down calls use.
class AfterTasksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
        // Both bus addresses must point at the private bus before any code below connects, or the
        // power calls would go to the real system.
        bus.makeSessionBus();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
        serviceThread.start();
        // The fake answers on its own thread's event loop, so it can reply while the test thread
        // is blocked in a call.
        logind.moveToThread(&serviceThread);
        service = bus.connect(QStringLiteral("fake-logind"));
        ASSERT_TRUE(service.registerObject(LoginManager::kPath, &logind, QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(service.registerService(LoginManager::kService));

        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        TimeSchedulerViewCtrl::share().setUsageEventSink([](const QString&) {});
        ctrl = std::make_unique<MainWindowCtrl>(pages.registry(), [] { return true; });
        ctrl->gotoDownloadView();
        ctrl->gotoConvertView();
        ctrl->window()->show();
        // Work ran with the computer kept awake.
        MacOSXManager::enabledPowersave(false);
        ASSERT_TRUE(logind.lockHeld());
    }

    void TearDown() override
    {
        // The controller goes first, while the fake can still answer it. The thread must then have
        // ended before its QThread member is destroyed, since destroying a running one aborts the
        // process.
        ctrl.reset();
        serviceThread.quit();
        serviceThread.wait();
    }

    static void choose(int32_t mode)
    {
        TimeSchedulerViewCtrl& scheduler = TimeSchedulerViewCtrl::share();
        // Modes count from 1 and the menu rows from 0, in the same order; the check below catches
        // a row that moved.
        scheduler.menuItemClick(scheduler.menuRows().at(mode - 1));
        ASSERT_EQ(scheduler.timeMode(), mode);
    }

    static void tasksEnded() { NotificationCenter::defaultCenter().postNotification(kTimeForScheduledTask); }

    // Members are destroyed in reverse order, so the bus outlives all that talks to it.
    PrivateSessionBus bus;
    QThread serviceThread;
    FakeLogind logind;
    QDBusConnection service{QString()};
    FakePages pages;
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

TEST_F(AfterTasksTest, ARunningTaskLeavesEverythingAsItIs)
{
    choose(TimeSchedulerModeShutdown);
    pages.download->hasTask = true;
    tasksEnded();
    EXPECT_EQ(ctrl->timingAlertWnd(), nullptr);
    // Something that must not happen cannot be waited for, so a wrong release gets 100 ms to reach
    // the fake.
    QThread::msleep(100);
    EXPECT_TRUE(logind.lockHeld());
    // The one call is the lock taken in SetUp.
    EXPECT_EQ(logind.calls().size(), 1);
}

TEST_F(AfterTasksTest, DoNothingAllowsSleepAndCountsNothingDown)
{
    choose(TimeSchedulerModeDoNothing);
    tasksEnded();
    // The release reaches the fake on another thread, so it is polled for.
    EXPECT_TRUE(TestWait::until([&] { return !logind.lockHeld(); }, 5000));
    EXPECT_EQ(ctrl->timingAlertWnd(), nullptr);
}

TEST_F(AfterTasksTest, NoChoiceCountsNothingDown)
{
    // The scheduler is shared, so this relies on the test's own process: no earlier choice is left
    // in it.
    tasksEnded();
    EXPECT_EQ(ctrl->timingAlertWnd(), nullptr);
}

TEST_F(AfterTasksTest, ShutdownNowPowersOff)
{
    choose(TimeSchedulerModeShutdown);
    tasksEnded();
    ASSERT_NE(ctrl->timingAlertWnd(), nullptr);
    EXPECT_TRUE(ctrl->timingAlertWnd()->isCounting());
    EXPECT_TRUE(ctrl->timingAlertWnd()->window()->isVisible());
    EXPECT_EQ(ctrl->timingAlertWnd()->code(), TimeSchedulerModeShutdown);
    EXPECT_EQ(ctrl->timingAlertWnd()->duration(), MainWindowCtrl::kCountDownSeconds);
    // The button skips the countdown, so the test need not wait for it to run out.
    ctrl->timingAlertWnd()->clickNowButton();
    EXPECT_TRUE(TestWait::until([&] { return logind.calls().contains(QStringLiteral("PowerOff")); }));
    EXPECT_FALSE(logind.calls().contains(QStringLiteral("Suspend")));
    EXPECT_TRUE(ctrl->window()->isVisible()); // the application keeps running
}

TEST_F(AfterTasksTest, QuitEndsModalLoopsAndRunsTheQuitSteps)
{
    choose(TimeSchedulerModeQuit);
    tasksEnded();
    ASSERT_NE(ctrl->timingAlertWnd(), nullptr);
    QDialog modal;
    // The timer is queued now but fires only once exec runs its event loop, so the click arrives
    // while the dialog is modal.
    QTimer::singleShot(0, &modal, [&] { ctrl->timingAlertWnd()->clickNowButton(); });
    // 0 is QDialog::Rejected. If quitting did not end the dialog's loop, exec would not return.
    EXPECT_EQ(modal.exec(), 0);
    EXPECT_FALSE(ctrl->window()->isVisible());
    EXPECT_EQ(pages.convert->convertCountSent, 1); // the window's closing steps ran
    EXPECT_TRUE(logind.calls().filter(QStringLiteral("Suspend")).isEmpty());
}
