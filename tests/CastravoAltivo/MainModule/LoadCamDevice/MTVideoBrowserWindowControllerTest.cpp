/*
 * Runs the camera browser window against a fake camera manager, a fake player engine and a
 * recorder of outcomes. The fixture gives the manager two cameras, builds the browser and calls
 * window() before a test touches its views. Tests then pick cameras from the pop-up, click cells
 * and buttons, or unplug cameras, and check the clips handed over, the dialog's finish code and
 * the manager's list of delegates. However the browser ends, it must leave that list, because the
 * manager keeps plain pointers and would go on calling them.
 */
#include "MainModule/LoadCamDevice/MTVideoBrowserWindowController.h"

#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "Foundation/CocoaControl/Control/CustomPopUpButton.h"
#include "Foundation/CocoaControl/View/ICameraDeviceSource.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewController.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "MainModule/LoadCamDevice/MTVideoBrowserWindowControllerProtocal.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include "FakePlayerEngine.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The cameras of a manager, kept in a list the test changes.
class FakeCameras : public ICameraDeviceSource {
public:
    QList<std::shared_ptr<cameraMediaItem>> cameras;
    // Plain pointers that are not owned, open to the tests so they can see whether the browser is
    // registered.
    QList<CameraDeviceManagerDelegate*> delegates;
    int32_t cameraMediaItemCount() const override { return static_cast<int32_t>(cameras.size()); }
    std::shared_ptr<cameraMediaItem> cameraMediaItemAtIndex(int32_t index) const override
    {
        // value() gives an empty pointer for an index out of range, where at() would assert.
        return cameras.value(index);
    }
    void addDelegate(CameraDeviceManagerDelegate* delegate) override
    {
        // A delegate that registers twice is still called once.
        if (!delegates.contains(delegate)) {
            delegates << delegate;
        }
    }
    void deleteDelegate(CameraDeviceManagerDelegate* delegate) override { delegates.removeAll(delegate); }
    void showCameraInfoForID(const QString&) override {}
    void unplug(const std::shared_ptr<cameraMediaItem>& camera)
    {
        // The camera leaves the list before the delegates hear of it, so a browser that counts the
        // cameras again no longer finds it.
        cameras.removeAll(camera);
        // Loops over a copy, since a delegate may remove itself during the call, as the browser
        // does when its last camera goes.
        for (CameraDeviceManagerDelegate* delegate : QList(delegates)) {
            delegate->notifyMediaVideoDeleteItem(camera);
        }
    }
};

// Files each clip under the day written in its path ("2026-03-01/00000.MTS").
class DatedBrowser : public MTVideoBrowserWindowController {
public:
    using MTVideoBrowserWindowController::MTVideoBrowserWindowController;
    // Takes the part before the first slash: "2026-03-01/a0.MTS" is filed under "2026-03-01". The
    // days therefore do not depend on real files.
    QString getFileCreateStr(const IM_MediaItem& clip) const override { return clip.mediaPath().section('/', 0, 0); }
};

class Outcome : public MTVideoBrowserWindowControllerProtocal {
public:
    // One entry for each call, so a load of no clips, which adds an empty list, differs from no
    // load at all.
    QList<QList<std::shared_ptr<IM_MediaItem>>> loads;
    int closes = 0;
    void loadItemsWithThumbmail(const QList<std::shared_ptr<IM_MediaItem>>& items) override { loads << items; }
    void windowDidClose() override { ++closes; }
};

// Adds nothing to the base, as the test compares only its address.
class DelegateRecorder : public cameraMediaItemDelegate {};

std::shared_ptr<cameraMediaItem> camera(const QString& serial, const QString& vendor, const QStringList& clips)
{
    auto item = std::make_shared<cameraMediaItem>();
    item->setSerialNumberID(serial);
    item->setVendorName(vendor);
    item->setProductName(serial + QStringLiteral(" cam"));
    QList<std::shared_ptr<IM_MediaItem>> loaded;
    for (const QString& path : clips) {
        auto clip = std::make_shared<IM_MediaItem>(path);
        clip->setHasVideo(true);
        clip->setLength(10);
        loaded << clip;
    }
    item->setLoadedClips(loaded);
    return item;
}

struct BrowserFixture : ::testing::Test {
    // Declared before the browser and so destroyed after it; the browser still takes itself off
    // the manager's list while it is going away.
    FakeCameras manager;
    Outcome outcome;
    // Null until the browser asks for an engine, then borrowed from the player that owns it.
    FakeEngine* engine = nullptr;
    // The camera's order differs from the screen's, which puts the newest day first. Video 1 (a1)
    // is cell (0, 0), video 2 (a2) is cell (0, 1) and video 0 (a0) is cell (1, 0).
    std::shared_ptr<cameraMediaItem> a =
        camera(QStringLiteral("A"), QStringLiteral("Vendor"),
               {QStringLiteral("2026-03-01/a0.MTS"), QStringLiteral("2026-03-02/a1.MTS"),
                QStringLiteral("2026-03-02/a2.MTS")});
    // The empty vendor name tests the menu title without its first part.
    std::shared_ptr<cameraMediaItem> b = camera(QStringLiteral("B"), QString(), {QStringLiteral("2026-04-01/b0.MTS")});
    std::unique_ptr<DatedBrowser> browser;

    void SetUp() override
    {
        manager.cameras = {a, b};
        // The factory keeps a plain pointer before it gives the engine away, so tests can fire the
        // engine's callbacks later.
        browser = std::make_unique<DatedBrowser>(manager, [this] {
            auto fake = std::make_unique<FakeEngine>();
            engine = fake.get();
            return fake;
        });
        browser->setDelegate(&outcome);
        browser->window();
    }
    void TearDown() override
    {
        // One test destroys the browser itself.
        if (browser) {
            browser->setDelegate(nullptr);
        }
    }
    // Needs a living browser view controller, so it cannot be used once the window has gone with
    // its parent.
    MTMediaBrowserView* grid() const { return browser->mediaBrowserViewController()->mediaBrowserView(); }
    MTMediaBrowserItemView* cell(int section, int index) const
    {
        return qobject_cast<MTMediaBrowserItemView*>(grid()->viewAtIndexPath({section, index}));
    }
    void choose(int entry)
    {
        CustomPopUpButton* popUp = browser->cameraListPopUpButton();
        // Performs the entry's action, so the browser reacts as it would to a user's choice.
        popUp->menu()->performActionForItem(popUp->menu()->itemAtIndex(entry));
    }
    QStringList paths(const QList<std::shared_ptr<IM_MediaItem>>& clips) const
    {
        QStringList out;
        for (const auto& clip : clips) {
            out << clip->mediaPath();
        }
        return out;
    }
};

} // namespace

TEST_F(BrowserFixture, ListsTheCamerasShowsTheLastAndKeepsClearedBoxesAcrossSwitches)
{
    CustomPopUpButton* popUp = browser->cameraListPopUpButton();
    ASSERT_EQ(popUp->menu()->numberOfItems(), 2);
    EXPECT_EQ(popUp->menu()->itemAtIndex(0)->title(), QStringLiteral("Vendor A cam"));
    // With no vendor there is no leading space either.
    EXPECT_EQ(popUp->menu()->itemAtIndex(1)->title(), QStringLiteral("B cam"));
    EXPECT_EQ(browser->selectedItem(), b);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
    EXPECT_TRUE(manager.delegates.contains(browser.get()));

    choose(0);
    EXPECT_EQ(browser->selectedItem(), a);
    EXPECT_EQ(browser->mediaBrowserViewController()->getSortedKeys(),
              (QStringList{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-01")}));
    // Clears a2, one of three, so the box for the whole camera can no longer be checked.
    cell(0, 1)->checkBox()->click();
    EXPECT_FALSE(browser->checkBox()->isChecked());

    choose(1);
    // The box for all clips follows the camera shown, and this camera's only clip is still
    // checked.
    EXPECT_TRUE(browser->checkBox()->isChecked());
    // Select All on the other camera leaves the first one's cleared box alone.
    browser->checkBox()->click();
    browser->checkBox()->click();
    choose(0);
    EXPECT_FALSE(cell(0, 1)->checkBox()->isChecked());
    EXPECT_FALSE(browser->checkBox()->isChecked());
    // a2 is left out, and the rest come newest day first, not in the camera's order.
    EXPECT_EQ(paths(browser->getSelectedMediaItems()),
              (QStringList{QStringLiteral("2026-03-02/a1.MTS"), QStringLiteral("2026-03-01/a0.MTS")}));
    // Counts every clip of the camera, checked or not.
    EXPECT_EQ(paths(browser->getMediaItems()).size(), 3);
}

TEST_F(BrowserFixture, LoadHandsCopiesOfTheCheckedClipsOrNone)
{
    int posted = 0;
    // The observer refers to a local counter, so it is removed again at the end of the test.
    NotificationCenter::defaultCenter().addObserver(this, kLoadAVCHDToConverterNotification,
                                                    [&](const Notification&) { ++posted; });
    QSignalSpy finished(browser->window(), &QDialog::finished);
    // The shown camera has all its clips checked, so this click clears them.
    browser->checkBox()->click();
    browser->loadButton()->click();
    ASSERT_EQ(outcome.loads.size(), 1);
    // Loading with nothing checked still calls the delegate, with an empty list, and closes the
    // window as usual.
    EXPECT_TRUE(outcome.loads.first().isEmpty());
    EXPECT_EQ(posted, 1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), MTVideoBrowserWindowController::kCodeLoad);
    EXPECT_EQ(outcome.closes, 1);
    EXPECT_FALSE(manager.delegates.contains(browser.get()));

    // The browser object outlives its closed window and can be asked to load again.
    browser->checkBox()->click();
    browser->loadAll();
    ASSERT_EQ(outcome.loads.size(), 2);
    ASSERT_EQ(outcome.loads.last().size(), 1);
    EXPECT_EQ(outcome.loads.last().first()->mediaPath(), QStringLiteral("2026-04-01/b0.MTS"));
    // The path is the same but the object is not: the receiver gets a copy, so changes to it do
    // not reach the camera's own clip.
    EXPECT_NE(outcome.loads.last().first(), b->videoItemAtIndex(0));
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(BrowserFixture, UnpluggingTheShownCameraMovesOnAndTheLastOneEndsTheSheetAsCancelled)
{
    QSignalSpy finished(browser->window(), &QDialog::finished);
    manager.unplug(b);
    EXPECT_EQ(browser->selectedItem(), a);
    EXPECT_EQ(browser->cameraListPopUpButton()->menu()->numberOfItems(), 1);
    // One camera is left, so the window has to stay open.
    EXPECT_TRUE(finished.isEmpty());
    manager.unplug(a);
    ASSERT_EQ(finished.size(), 1);
    // No choice was made, so the result is a cancel and not a load.
    EXPECT_EQ(finished.first().first().toInt(), MTVideoBrowserWindowController::kCodeCancel);
    EXPECT_EQ(outcome.closes, 1);
    EXPECT_TRUE(manager.delegates.isEmpty());
}

TEST_F(BrowserFixture, GoingAwayLeavesTheCamerasDelegatesInPlace)
{
    // The cameras' delegate is their data source, which needs their load ends and thumbnails.
    DelegateRecorder dataSource;
    a->setDelegate(&dataSource);
    b->setDelegate(&dataSource);
    // Makes A the shown camera, so that both the one on show and the one in the background are
    // checked after the browser has gone.
    browser->setSelectedCameraID(QStringLiteral("A"));
    browser.reset();
    EXPECT_EQ(a->delegate(), &dataSource);
    EXPECT_EQ(b->delegate(), &dataSource);
    EXPECT_TRUE(manager.delegates.isEmpty());
}

TEST_F(BrowserFixture, AThumbnailReportRedrawsThatClipOnly)
{
    choose(0);
    // Video 2 is a2, shown in cell (0, 1).
    const auto clip = a->videoItemAtIndex(2);
    QImage picture(240, 135, QImage::Format_RGB32);
    picture.fill(Qt::green);
    clip->setImage(picture);
    // Kept to compare the pointer later: the neighbouring cell must still be the same widget after
    // the report.
    MTMediaBrowserItemView* before = cell(0, 0);
    browser->notifyUpdataThumbnail(a, clip);
    EXPECT_EQ(cell(0, 1)->imageView()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(cell(0, 0), before);
}

TEST_F(BrowserFixture, ThePlayerTakesOverTheWindowUntilItStops)
{
    choose(0);
    cell(0, 0)->playButton()->click();
    ASSERT_NE(browser->playerViewController(), nullptr);
    // The factory runs by the time a clip is played, and the callbacks below go through this
    // pointer.
    ASSERT_NE(engine, nullptr);
    MTPlayerView* player = browser->playerViewController()->view();
    EXPECT_EQ(player->parentWidget(), browser->window());
    // The player covers the whole window while the browser view is hidden beneath it.
    EXPECT_EQ(player->geometry(), browser->window()->rect());
    EXPECT_FALSE(player->isHidden());
    EXPECT_TRUE(browser->videoBrowserView()->isHidden());
    EXPECT_EQ(browser->playerViewController()->currentItem(), a->videoItemAtIndex(1));
    // The playlist is every clip of the camera, so next goes on to the older day.
    engine->listener->playerDidStartPlay();
    browser->playerViewController()->playNextMedia();
    EXPECT_EQ(browser->playerViewController()->currentItem(), a->videoItemAtIndex(2));
    // The start has to be reported before each step, because a step asked for during loading is
    // ignored.
    engine->listener->playerDidStartPlay();
    browser->playerViewController()->playNextMedia();
    EXPECT_EQ(browser->playerViewController()->currentItem(), a->videoItemAtIndex(0));

    browser->playerViewController()->close();
    // Closing only swaps the two views back; the player's view still exists and is hidden.
    EXPECT_TRUE(player->isHidden());
    EXPECT_FALSE(browser->videoBrowserView()->isHidden());
}

TEST_F(BrowserFixture, ASheetThatGoesWithItsParentLeavesTheBrowserSafe)
{
    // Held by pointer so the test can destroy it while the sheet is open.
    auto parent = std::make_unique<QWidget>();
    parent->show();
    // Returns at once without waiting for the dialog to finish, so the test can go on and remove
    // the parent.
    EXPECT_EQ(browser->showCustomDialog(parent.get()), 0);
    EXPECT_TRUE(browser->window()->isVisible());
    parent.reset();
    EXPECT_TRUE(manager.delegates.isEmpty());
    // The window took its views along, so the browser must answer null and not a pointer to a
    // deleted controller.
    EXPECT_EQ(browser->mediaBrowserViewController(), nullptr);
    // These late calls have no result to check; they must simply return although the views no
    // longer exist.
    manager.unplug(b);
    browser->playDidStop();
    browser->selectAll();
}
