#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "Foundation/CocoaAdditions/ApplicationTerminate.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/AppDelegate.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "MainModule/AppEntry/QuitSignalHandler.h"

#include "FakePages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

QAction* quitItem(QMenuBar* bar)
{
    for (QAction* action : bar->actions().first()->menu()->actions()) {
        if (action->shortcut() == ApplicationTerminate::quitKey()) {
            return action;
        }
    }
    return nullptr;
}

// The main window with its menu and the application's quit, as the start makes them; what is up
// in front of it (the media browser, a sheet) is made by each case.
class QuitPathsTest : public ::testing::Test {
public: // the cases below reach the fixture through a reference
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        MainPageRegistry registry = pages.registry();
        registry.mediaBrowser = [] { return std::make_unique<FakeBrowser>(); };
        ctrl = std::make_unique<MainWindowCtrl>(std::move(registry), [] { return true; });
        menu = delegate.createMainMenu(ctrl->window());
        ctrl->setMainMenu(menu);
        ctrl->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl->window()));
    }

    // The window in front: the shown media browser or a sheet over the main window.
    QWidget* bringUp(bool sheet)
    {
        if (!sheet) {
            ctrl->clickMediaBrowers();
            EXPECT_TRUE(ctrl->mediaBrowserWindow()->isVisible());
            return ctrl->mediaBrowserWindow();
        }
        MGMessageBox::beginSheetMessageDefaultButton(QStringLiteral("A sheet"), QStringLiteral("OK"), QImage(),
                                                     QSizeF(), ctrl->window());
        QWidget* box = QApplication::activeModalWidget();
        EXPECT_TRUE(box && box->isVisible());
        return box;
    }

    // Runs the application's event loop with `quit` queued; what the loop answered, or 99 when
    // it was still running after 10 s.
    static int runUntilQuit(const std::function<void()>& quit)
    {
        QTimer::singleShot(0, quit);
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failsafe.start(10000);
        return QCoreApplication::exec();
    }

    FakePages pages;
    AppDelegate delegate;
    std::unique_ptr<MainWindowCtrl> ctrl;
    QMenuBar* menu = nullptr;
};

} // namespace

// Every quit path ends the run while a window that only hides on close, or a sheet that ends
// only by its buttons, is up: the windows close, the main window's closing steps and the quit
// steps run once each.
TEST_F(QuitPathsTest, EveryQuitEndsTheRunWithTheBrowserOrASheetUp)
{
    const struct {
        const char* name;
        std::function<void(QuitPathsTest&, QWidget* front)> quit;
    } paths[] = {
        {"the Quit item", [](QuitPathsTest& test, QWidget*) { quitItem(test.menu)->trigger(); }},
        {"Ctrl+Q in the main window",
         [](QuitPathsTest& test, QWidget*) { QTest::keyClick(test.ctrl->window(), Qt::Key_Q, Qt::ControlModifier); }},
        {"Ctrl+Q in the window in front",
         [](QuitPathsTest&, QWidget* front) { QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier); }},
        {"SIGTERM", [](QuitPathsTest&, QWidget*) { std::raise(SIGTERM); }},
        {"the after-tasks Quit",
         [](QuitPathsTest& test, QWidget*) { test.ctrl->excuteTaskRightNowByCode(TimeSchedulerModeQuit); }},
        {"closing the main window", [](QuitPathsTest& test, QWidget*) { test.ctrl->window()->close(); }},
    };
    for (const auto& path : paths) {
        for (const bool sheet : {false, true}) {
            SCOPED_TRACE(std::string(path.name) + (sheet ? ", sheet up" : ", browser shown"));
            TearDown();
            SetUp();
            ApplicationTerminate terminate;
            QuitSignalHandler onSignal;
            int quitSteps = 0;
            const QMetaObject::Connection steps =
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quitSteps] { ++quitSteps; });
            QPointer<QWidget> front = bringUp(sheet);
            ASSERT_TRUE(front);
            EXPECT_EQ(runUntilQuit([&] { path.quit(*this, front); }), 0);
            QObject::disconnect(steps);
            EXPECT_EQ(quitSteps, 1);
            EXPECT_FALSE(ctrl->window()->isVisible());
            EXPECT_FALSE(ctrl->mediaBrowserWindow()->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_TRUE(!front || !front->isVisible());
            ASSERT_TRUE(pages.convert);
            EXPECT_EQ(pages.convert->convertCountSent, 1); // the main window's closing steps, once
        }
    }
}

// Without a quit under way, the browser's own close button still only hides it, and the run
// goes on.
TEST_F(QuitPathsTest, TheBrowsersCloseButtonStillOnlyHidesIt)
{
    ApplicationTerminate terminate;
    ctrl->clickMediaBrowers();
    QMSimpleWindow* browser = ctrl->mediaBrowserWindow();
    EXPECT_FALSE(browser->close());
    EXPECT_FALSE(ctrl->isMediaBrowserShown());
    EXPECT_TRUE(ctrl->window()->isVisible());
    EXPECT_FALSE(ApplicationTerminate::isTerminating());
}
