// The device media window in the running main window: the Add Files menu's notification opens it
// on a folder phone, two ticked videos are copied, loaded with thumbnails and arrive as Convert
// rows; the camcorder opening hands over the chosen clips of an AVCHD folder as they are.
#include "CastravoAltivo/MainModule/LoadMobileDevice/DeviceMediaTestSupport.h"
#include "DataModule/CameraDevice/CameraHubForMainWindow.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/AppEntry/MainPageRegistry.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTableViewCtrl.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"
#include "support/ModalWait.h"

#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace MainWindowHandOff;

namespace {

// The point of a row's check box in the table's viewport.
QPoint checkBoxOf(QVCustomTableView* table, int row)
{
    // visualRect answers in viewport coordinates, so the clicks have to be sent to the table's
    // viewport and not to the table.
    return table->visualRect(table->model()->index(row, DeviceMediaTableViewCtrl::ColumnState)).center();
}

// Adds a main window to the device rig, with a convert page and a device window built through the
// page registry. The window owns the pages; the rig keeps plain pointers to them, which are good
// only while `main` lives.
struct AppRig : DeviceMediaRig {
    AppRig()
    {
        MainPageRegistry pages;
        // The factories capture this, so the rig has to stay where it was built for as long as the
        // main window may call them.
        pages.convert = [this]() -> std::unique_ptr<IConvertPage> {
            auto page = std::make_unique<ConvertViewCtrl>();
            // The pointer is taken before ownership passes to the caller.
            convert = page.get();
            return page;
        };
        pages.cameraDeviceManager = [this]() -> ICameraDeviceManager* { return &hub; };
        pages.deviceMediaLoadWnd = [this]() -> std::unique_ptr<IDeviceMediaLoadWndCtrl> {
            auto owned = std::make_unique<DeviceMediaLoadWndCtrl>(manager.get(), &devices, cameras.get());
            DeviceMediaLoadWndCtrl::Services services;
            // A fake engine lets the preview player exist without playing anything.
            services.makePlayer = [] {
                return std::make_unique<MTPlayerViewController>(std::make_unique<FakeEngine>());
            };
            owned->setServices(services);
            deviceWindow = owned.get();
            return owned;
        };
        hub.start();
        main = std::make_unique<MainWindowCtrl>(std::move(pages), [] { return true; });
        main->window()->show();
        QApplication::processEvents();
    }
    ~AppRig()
    {
        // The pages were given pointers to the hub and to the base rig's managers, so the window
        // goes before any of them.
        main.reset();
    }
    // Counts 0 until the convert page has been made, so the tests can poll it at any time.
    int convertRows() const { return convert ? int(convert->convertingViewCtrl()->rows().size()) : 0; }

    // The base rig is built before this member, so its cameras object is there to be passed on.
    CameraHubForMainWindow hub{cameras.get()};
    ConvertViewCtrl* convert = nullptr;
    DeviceMediaLoadWndCtrl* deviceWindow = nullptr;
    std::unique_ptr<MainWindowCtrl> main;
};

} // namespace

TEST(DeviceMediaEndToEnd, TwoTickedPhoneVideosArriveAsConvertRows)
{
    AppRig rig;
    // The main window must have built the device window already, since the dialog callback below
    // uses the pointer without checking it.
    ASSERT_NE(rig.deviceWindow, nullptr);
    const auto phone = rig.phone(QStringLiteral("E2E"), 3);
    // The phone is attached before the window opens, so the window has to find a device that is
    // already there.
    rig.backend->attach(phone);
    rig.backend->drain();

    // Set inside the dialog callback. A failed EXPECT there does not stop the test, so this flag
    // shows whether the ticking was reached.
    bool acted = false;
    QString status;
    // Has to be set up before the notification is posted: the window runs modally, and nothing
    // after the post is reached until it closes.
    ModalWait::whenShown<ModalRunDialog>(
        [&](ModalRunDialog& dialog) {
            DeviceMediaLoadWndCtrl& window = *rig.deviceWindow;
            EXPECT_EQ(&dialog, window.window());
            // The phone is connected by the window's connection flow and its three videos listed.
            DeviceMediaTableViewCtrl* list = window.tableViewCtrl();
            const bool listed = TestWait::until(
                [&] { return window.mediaBoxContent() == list->view() && list->mediaTracks().size() == 3; }, 60000);
            EXPECT_TRUE(listed);
            if (listed) {
                QVCustomTableView* table = list->tableView();
                // Ticks the first and third rows and leaves the middle one, so the file names at
                // the end prove that the ticks and not the row order decide what is copied.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, checkBoxOf(table, 0));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, checkBoxOf(table, 2));
                // Read before the click on the add button, while the window still shows the
                // selection.
                status = window.statusLabel()->text();
                acted = true;
                // Copies, loads and hands over; the export window closes by itself.
                QTest::mouseClick(window.addToListButton(), Qt::LeftButton);
            } else {
                // Without this, a phone that never lists its videos would leave the modal window
                // open and the test stuck in it.
                window.closeWindow();
            }
        },
        60000);
    // Posting opens the window, and the checks after it rely on the callback having done its work
    // by the time the call returns.
    NotificationCenter::defaultCenter().postNotification(kAddMediaItemFromMobileDevicesNotification);
    ASSERT_TRUE(acted);
    EXPECT_TRUE(status.startsWith(QStringLiteral("2 of 3 item(s), "))) << qPrintable(status);
    EXPECT_EQ(rig.deviceWindow->lastResult(), 1);
    // The rows are waited for separately, as they may arrive after the window has closed.
    ASSERT_TRUE(TestWait::until([&] { return rig.convertRows() == 2; }, 60000));
    EXPECT_EQ(rig.main->currentPageView(), rig.convert->view());
    const auto& rows = rig.convert->convertingViewCtrl()->rows();
    QStringList names;
    for (const auto& row : rows) {
        const auto item = row->mediaItem();
        ASSERT_TRUE(item);
        // Local copies under the artwork folder, not the phone's tree.
        EXPECT_TRUE(item->mediaPath().startsWith(QVMediaNode::defaultArtworkDirectory())) << qPrintable(item->mediaPath());
        names << QFileInfo(item->mediaPath()).fileName();
    }
    // Sorted because the order in which the copies arrive is not part of what is checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("clip0.mp4"), QStringLiteral("clip2.mp4")}));
    // Thumbnails may come later than the rows, so the whole list is looked at again until no row
    // has an empty image.
    EXPECT_TRUE(TestWait::until(
        [&] {
            for (const auto& row : rig.convert->convertingViewCtrl()->rows()) {
                if (row->mediaItem()->image().isNull()) {
                    return false;
                }
            }
            return true;
        },
        60000))
        << "the rows have their thumbnails";
    // The main window has the camcorder import's show-info role back.
    EXPECT_EQ(rig.cameras->showInfoDelegate(), &rig.hub);
}

TEST(DeviceMediaEndToEnd, CamcorderClipsGoOverAsTheyAre)
{
    AppRig rig;
    // Loaded without the main window's prompt (which would open the window by itself).
    rig.cameras->setShowInfoDelegate(nullptr);
    const auto camera = rig.camcorder(QStringLiteral("E2ECam"), 2);
    // The camcorder is loaded by now, so the main window can be made the hub's delegate without a
    // prompt opening the window early.
    rig.hub.setShowInfoDelegate(rig.main.get());
    ASSERT_TRUE(camera);
    // Two clips are needed so that ticking one of them is a real choice.
    ASSERT_EQ(camera->videoItemCount(), 2);
    bool acted = false;
    ModalWait::whenShown<ModalRunDialog>(
        [&](ModalRunDialog&) {
            DeviceMediaLoadWndCtrl& window = *rig.deviceWindow;
            // The window holds the show-info role while it runs.
            EXPECT_EQ(rig.cameras->showInfoDelegate(), &window);
            DeviceMediaTableViewCtrl* list = window.tableViewCtrl();
            EXPECT_EQ(window.curCameraItem(), camera);
            EXPECT_EQ(list->mediaTracks().size(), 2);
            QVCustomTableView* table = list->tableView();
            // Ticks the second clip alone, which must come out as one row with the path of the
            // item at index 1.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, checkBoxOf(table, 1));
            acted = true;
            QTest::mouseClick(window.addToListButton(), Qt::LeftButton);
        },
        30000);
    // Opens the same device window by the camcorder's own notification, and again returns after
    // the window has closed.
    NotificationCenter::defaultCenter().postNotification(kAddMediaItemFromCamerDevicesNotification);
    ASSERT_TRUE(acted);
    ASSERT_TRUE(TestWait::until([&] { return rig.convertRows() == 1; }, 30000));
    const auto item = rig.convert->convertingViewCtrl()->rows().first()->mediaItem();
    // The row keeps the clip's own path on the camcorder, where the phone's videos were copied
    // first.
    EXPECT_EQ(item->mediaPath(), camera->videoItemAtIndex(1)->mediaPath());
    // The window took the show-info role while it ran, and the role has to end up with the hub
    // even though the test had cleared it before.
    EXPECT_EQ(rig.cameras->showInfoDelegate(), &rig.hub);
}
