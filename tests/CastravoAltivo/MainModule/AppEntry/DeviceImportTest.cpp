/*
 * Runs the main window's device and camcorder import against fakes for the device window, the
 * camera hub and the progress window. SetUp gives MainWindowCtrl a registry whose factories return
 * a fake and leave a raw pointer in the fixture. The controller sets itself as the fakes'
 * delegate, so a test plays the hub or a window by calling back through that delegate, or posts a
 * notification, and then reads what the fakes recorded. The hub belongs to the fixture and is lent
 * by address, while the two windows are owned by whoever called the factory.
 */
#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "Platform/NotificationCenter.h"

#include "FakePages.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace MainWindowHandOff;

namespace {

// runModal() notes the run and returns at once, so no nested event loop blocks the test, and
// isVisible() stays false, so the window does not look open between runs.
class FakeDeviceWindow : public IDeviceMediaLoadWndCtrl {
public:
    void setDelegate(Delegate* delegate) override { this->delegate = delegate; }
    void setStrLoadType(const QString& type) override { loadType = type; }
    void runModal(const QRect&, bool isMobileDevice) override { runs << (isMobileDevice ? "mobile" : "camera"); }
    bool isVisible() const override { return false; }

    Delegate* delegate = nullptr;
    QString loadType;
    QStringList runs;
};

// The delegate pointer has the same value before and after it is set again, so delegateSets is
// what reveals that the controller took the role back.
class FakeCameraHub : public ICameraDeviceManager {
public:
    void setShowInfoDelegate(ShowInfoDelegate* delegate) override
    {
        showInfo = delegate;
        ++delegateSets;
    }
    void cancelLoadCameraMediaVideo() override { ++cancels; }

    ShowInfoDelegate* showInfo = nullptr;
    int delegateSets = 0;
    int cancels = 0;
};

// One flag serves as visible and as sheet. The count of windows made lives in the fixture, because
// it has to outlast a single window.
class FakeProgressWindow : public ICameraWindowController {
public:
    explicit FakeProgressWindow(int* made) { ++*made; }
    void setDelegate(Delegate* delegate) override { this->delegate = delegate; }
    void runModalWindow(QWidget*) override { shown = true; }
    bool isVisible() const override { return shown; }
    bool isSheet() const override { return shown; }
    void endSheet() override { shown = false; }

    Delegate* delegate = nullptr;
    bool shown = false;
};

class Camera : public ICameraItem {
public:
    explicit Camera(int64_t clips) : m_clips(clips) {}
    int64_t videoItemCount() const override { return m_clips; }

private:
    int64_t m_clips;
};

class DeviceImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        MainPageRegistry registry = pages.registry();
        // The raw pointer is saved before the return because ownership leaves with the unique_ptr.
        registry.deviceMediaLoadWnd = [this] {
            auto window = std::make_unique<FakeDeviceWindow>();
            device = window.get();
            return window;
        };
        registry.cameraDeviceManager = [this] { return &hub; };
        // Runs once for each progress window, so progress refers to the latest one; a copy kept
        // from an earlier run may dangle.
        registry.cameraWindow = [this] {
            auto window = std::make_unique<FakeProgressWindow>(&progressMade);
            progress = window.get();
            return window;
        };
        // The registry is moved from here, so the factories have to be set before this line.
        ctrl = std::make_unique<MainWindowCtrl>(std::move(registry), [] { return true; });
        ctrl->window()->show();
        QApplication::processEvents();
    }

    FakePages pages;
    FakeDeviceWindow* device = nullptr;
    FakeCameraHub hub;
    FakeProgressWindow* progress = nullptr;
    int progressMade = 0;
    // Declared last and therefore destroyed first, while the hub and the pages that the controller
    // points to still exist.
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

TEST_F(DeviceImportTest, ImportMenusRunTheDeviceWindowAndTakeTheHubBack)
{
    // No import has been requested yet, so a filled pointer means that set-up itself creates the
    // device window.
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->delegate, ctrl.get());
    EXPECT_EQ(hub.showInfo, ctrl.get());
    NotificationCenter::defaultCenter().postNotification(kAddMediaItemFromMobileDevicesNotification);
    EXPECT_EQ(device->loadType, IDeviceMediaLoadWndCtrl::kLoadTypeDevice);
    NotificationCenter::defaultCenter().postNotification(kAddMediaItemFromCamerDevicesNotification);
    EXPECT_EQ(device->loadType, IDeviceMediaLoadWndCtrl::kLoadTypeCam);
    EXPECT_EQ(device->runs, (QStringList{"mobile", "camera"}));
    EXPECT_EQ(hub.delegateSets, 3); // at set-up and after each run
    // The camcorder import's own request to show a camera runs it too, and takes the role back.
    hub.showInfo->notifyShowCameraInfoForID();
    EXPECT_EQ(device->runs, (QStringList{"mobile", "camera", "camera"}));
    EXPECT_EQ(hub.delegateSets, 4);

    // Chosen media go to the Convert page, shown first; none do nothing.
    ctrl->gotoDownloadView();
    ctrl->deviceMediaNeedAdd(device, {});
    EXPECT_EQ(ctrl->currentPageView(), pages.download->view());
    // The list holds one null pointer. The fake page counts entries without dereferencing them, so
    // it reports 1.
    ctrl->deviceMediaNeedAdd(device, {std::shared_ptr<IM_MediaItem>()});
    EXPECT_EQ(ctrl->currentPageView(), pages.convert->view());
    EXPECT_EQ(pages.convert->deviceItems, 1);
}

TEST_F(DeviceImportTest, CamcorderProgressWindowFollowsTheHub)
{
    // progress is null until this request creates the window, hence the ASSERT before it is used.
    hub.showInfo->notifyStartCameraLoader();
    ASSERT_EQ(progressMade, 1);
    EXPECT_TRUE(progress->shown);
    // Cancelling takes two steps: the window's cancel is passed to the hub, and the hub's own
    // notice is what must leave the sheet closed.
    progress->delegate->notifyCancelLoadCameraVideo();
    EXPECT_EQ(hub.cancels, 1);
    hub.showInfo->notifyCancelCameraLoader();
    EXPECT_FALSE(progress->shown);

    // A new run gets a new window; clips found end it and open the device window.
    hub.showInfo->notifyStartCameraLoader();
    EXPECT_EQ(progressMade, 2);
    // A camera with 0 clips closes the progress window but opens nothing; with 3 clips the device
    // window runs for a camera.
    hub.showInfo->notifyShowCameraInfomation(Camera(0));
    EXPECT_FALSE(progress->shown);
    EXPECT_TRUE(device->runs.isEmpty());
    hub.showInfo->notifyShowCameraInfomation(Camera(3));
    EXPECT_EQ(device->runs, QStringList{"camera"});

    // Not while a modal window runs.
    QDialog modal;
    // The zero timer fires inside modal.exec(), so the request arrives while a modal window is
    // active; done(0) then lets exec() return. The count stays at the 2 windows made above.
    QTimer::singleShot(0, &modal, [&] {
        hub.showInfo->notifyStartCameraLoader();
        modal.done(0);
    });
    modal.exec();
    EXPECT_EQ(progressMade, 2);
}

TEST_F(DeviceImportTest, DeviceBubbleShowsANameAndHidesItself)
{
    // An empty name shows no bubble, and neither does a valid name that arrives while a modal
    // dialog runs.
    ctrl->showDeviceConnectBubble(QString());
    EXPECT_FALSE(ctrl->isDeviceBubbleShown());
    QDialog modal;
    QTimer::singleShot(0, &modal, [&] {
        ctrl->showDeviceConnectBubble(QStringLiteral("Pixel"));
        modal.done(0);
    });
    modal.exec();
    EXPECT_FALSE(ctrl->isDeviceBubbleShown());

    NotificationCenter::defaultCenter().postNotification(kMobileDeviceConnectBubbleNotification,
                                                         QStringLiteral("Pixel"));
    EXPECT_TRUE(ctrl->isDeviceBubbleShown());
    TipBubbleWindow* bubble = ShowTipMessage::share().getTipWindow();
    // getTipWindow hides the bubble; show it again the way the notification did.
    ctrl->showDeviceConnectBubble(QStringLiteral("Pixel"));
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(TestWait::until([&] { return !ctrl->isDeviceBubbleShown(); }, 30000));
    // The controller's flag and the real window are checked separately, so a flag that is cleared
    // while the bubble stays on screen would fail here.
    EXPECT_FALSE(bubble->isVisible());
}
