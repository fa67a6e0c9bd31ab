/*
 * Checks the media browser that accompanies the main window: where the two are placed, how the
 * browser is shown and hidden, and which page receives the media picked in it. The fixture
 * registers a factory that hands a fake browser to the controller and keeps a plain pointer to it,
 * so tests can call its delegate as the browser would and read its counters. One call toggles the
 * window, and hiding is in two stages, with the state changing at once and the window vanishing
 * later. The last test uses the real host with no plugin to load.
 */
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserController.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "Platform/UserDefaults.h"

#include "FakePages.h"
#include "support/TestWait.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The tests look at how many times a page received picks, so one fixed entry is enough.
class Pick : public MediaAdderInfo {
public:
    QString urlString() const override { return QStringLiteral("/movies/a.mp4"); }
    QString displayName() const override { return QStringLiteral("a.mp4"); }
};

class MediaBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        MainPageRegistry registry = pages.registry();
        registry.mediaBrowser = [this] {
            auto host = std::make_unique<FakeBrowser>();
            // Ownership goes to the caller with the returned pointer; this one just observes. It
            // stays null until the factory runs and is valid as long as the owner keeps the
            // browser.
            browser = host.get();
            return host;
        };
        ctrl = std::make_unique<MainWindowCtrl>(std::move(registry), [] { return true; });
        ctrl->window()->show();
    }

    // Declared before the controller, so it is destroyed after it, and the registry's factories do
    // not outlive the pages object they came from.
    FakePages pages;
    FakeBrowser* browser = nullptr;
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

TEST(MediaBrowserPlacement, SideBySideOrCentredWithTheBrowserAtTheRight)
{
    const struct {
        const char* name;
        QRect visible;
        int mainX;
        int browserX;
    } rows[] = {
        {"wide", QRect(0, 25, 1920, 1055), 275, 1325},
        {"wide, offset screen", QRect(1921, 0, 1920, 1080), 1921 + 275, 1921 + 1325},
        {"just fits", QRect(0, 0, 1370, 800), 0, 1050},
        {"narrow", QRect(0, 25, 1280, 775), 140, 960},
    };
    for (const auto& row : rows) {
        const auto placement = MainWindowCtrl::mediaBrowserPlacement(row.visible, QRect(40, 60, 1000, 720), 320);
        EXPECT_EQ(placement.mainX, row.mainX) << row.name;
        EXPECT_EQ(placement.browserX, row.browserX) << row.name;
    }
    EXPECT_EQ(MainWindowCtrl::mediaBrowserButtonAdjustment(QStringLiteral("pt")), QPoint(-30, 30));
    EXPECT_EQ(MainWindowCtrl::mediaBrowserButtonAdjustment(QStringLiteral("es")), QPoint(10, -10));
    // A language without an adjustment of its own gets the zero point.
    EXPECT_EQ(MainWindowCtrl::mediaBrowserButtonAdjustment(QStringLiteral("en")), QPoint());
}

TEST_F(MediaBrowserTest, TheWindowHoldsTheBrowserAndIsAsHighAsTheMainWindow)
{
    QMSimpleWindow* window = ctrl->mediaBrowserWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->delegate, ctrl.get());
    EXPECT_EQ(window->contentView(), browser->view());
    EXPECT_EQ(window->width(), MainWindowCtrl::kMediaBrowserWidth);
    EXPECT_EQ(window->height(), ctrl->window()->height());
    // Asking for the window builds and fills it but does not show it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_GE(browser->refreshed, 1);
}

TEST_F(MediaBrowserTest, HidingStopsThePreviewAtOnceAndTheWindowLater)
{
    QMSimpleWindow* window = ctrl->mediaBrowserWindow();
    // The same call shows and hides: the first one here opens the browser, the next closes it.
    ctrl->clickMediaBrowers();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ctrl->isMediaBrowserShown());
    // Moving the visible window is what stores its frame under the defaults key.
    window->move(window->x() + 10, window->y());
    EXPECT_FALSE(UserDefaults::standard().stringForKey(MainWindowCtrl::kMediaBrowserFrameKey).isEmpty());

    ctrl->clickMediaBrowers();
    EXPECT_EQ(browser->previewStops, 1);
    EXPECT_TRUE(window->isVisible()); // it fades first
    EXPECT_TRUE(TestWait::until([&] { return !window->isVisible(); }));

    // The close button hides it the same way; the window is kept for the next showing.
    ctrl->clickMediaBrowers();
    EXPECT_TRUE(window->isVisible());
    window->close();
    // The preview stops and the shown state drops before close() returns, while the window itself
    // may take longer to go, hence the wait below.
    EXPECT_EQ(browser->previewStops, 2);
    EXPECT_FALSE(ctrl->isMediaBrowserShown());
    EXPECT_TRUE(TestWait::until([&] { return !window->isVisible(); }));
    EXPECT_EQ(ctrl->mediaBrowserWindow(), window);
}

TEST_F(MediaBrowserTest, PicksGoToThePageShown)
{
    const QList<std::shared_ptr<MediaAdderInfo>> picks{std::make_shared<Pick>()};
    ctrl->gotoDownloadView();
    browser->delegate->importMediasFromMediaBrowers(picks);
    ASSERT_NE(pages.convert, nullptr);
    // With the download page in front the picks do not reach the convert page, although that page
    // already exists.
    EXPECT_EQ(pages.convert->browserPicks, 0);

    ctrl->gotoConvertView();
    browser->delegate->importMediasFromMediaBrowers(picks);
    EXPECT_EQ(pages.convert->browserPicks, 1);

    ctrl->gotoTransferView();
    browser->delegate->importMediasFromMediaBrowers(picks);
    EXPECT_EQ(pages.transfer->browserPicks, 1);
    // Still 1: the picks went to the transfer page alone, not to the page shown before it.
    EXPECT_EQ(pages.convert->browserPicks, 1);
}

TEST(MediaBrowserWithoutPlugin, TheWindowStaysEmptyAndTheApplicationRunsOn)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    FakePages pages;
    MainPageRegistry registry = pages.registry();
    MediaBrowserController* host = nullptr;
    registry.mediaBrowser = [&host] {
        // No library exists at this path, so the host is built without a plugin and has no view to
        // offer.
        auto made = std::make_unique<MediaBrowserController>(QStringLiteral("/nonexistent/lib/Panorel/Panorel.so"));
        host = made.get();
        return made;
    };
    MainWindowCtrl ctrl(std::move(registry), [] { return true; });
    ctrl.window()->show();
    QMSimpleWindow* window = ctrl.mediaBrowserWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->hasPlugin());
    EXPECT_EQ(host->view(), nullptr);
    // The host's view is null, yet the window still has a content view, one with no child widgets.
    ASSERT_NE(window->contentView(), nullptr);
    EXPECT_TRUE(window->contentView()->findChildren<QWidget*>().isEmpty());
    ctrl.clickMediaBrowers();
    EXPECT_TRUE(window->isVisible());
    ctrl.clickMediaBrowers();
    EXPECT_TRUE(TestWait::until([&] { return !window->isVisible(); }));
    EXPECT_TRUE(ctrl.window()->isVisible());
}
