// The device media window's rules: the first page, the device pull-down, phone removal and the
// disconnection message, the camcorder clip load, the status line and a video that cannot play.
#include "CastravoAltivo/MainModule/LoadMobileDevice/DeviceMediaTestSupport.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/LoadCamDevice/CameraWindowController.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTableViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/QVMediaLoader.h"
#include "support/ModalWait.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QRect kParent(0, 0, 1200, 800);

// Adds modal runs to the rig. A test calls makeWindow() first, then runAndInspect() as often as it
// needs on the same window.
class DeviceMediaWindow : public ::testing::Test, public DeviceMediaRig {
protected:
    // Runs the window modally; `inspect` runs once it is up, then the window is closed.
    void runAndInspect(bool isMobileDevice, const std::function<void(DeviceMediaLoadWndCtrl&)>& inspect)
    {
        // makeWindow() must have been called, as the pointer is dereferenced without a check.
        DeviceMediaLoadWndCtrl& w = *window;
        bool ran = false;
        // Registered before runModal, which blocks until the window is closed; `inspect` therefore
        // runs inside the modal run.
        ModalWait::whenShown<ModalRunDialog>(
            [&](ModalRunDialog&) {
                ran = true;
                // An ASSERT that fails in `inspect` returns from that lambda only, so the window
                // is still closed and the test does not hang.
                inspect(w);
                w.closeWindow();
            },
            30000);
        w.runModal(kParent, isMobileDevice);
        // If the handler had not run, its checks would have been skipped silently; this makes that
        // a failure.
        EXPECT_TRUE(ran);
    }
    // The list is empty when the button has no menu entries, which is how it looks with a single
    // device.
    QStringList menuTitles() const
    {
        QStringList titles;
        for (const auto& entry : window->deviceListButton()->cmmenu()->itemArray()) {
            titles << entry->title();
        }
        return titles;
    }
};

} // namespace

// The flag given to runModal says which kind of device is preferred, and what is connected decides
// the rest. One window is opened four times while sources are added, so each opening has to choose
// its page anew.
TEST_F(DeviceMediaWindow, FirstPageByOpeningAndSources)
{
    makeWindow();
    // No device at all: the connection view alone.
    runAndInspect(true, [](DeviceMediaLoadWndCtrl& w) {
        EXPECT_EQ(w.bodyContent(), w.connectManager()->view());
        EXPECT_FALSE(w.curDeviceItem());
        EXPECT_FALSE(w.curCameraItem());
    });

    // A phone opening with only a camcorder shows the camcorder.
    const auto camera = camcorder(QStringLiteral("First"), 1);
    // The runs below compare against this item, and a null one would make the comparison
    // meaningless.
    ASSERT_TRUE(camera);
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        EXPECT_EQ(w.curCameraItem(), camera);
        EXPECT_EQ(w.bodyContent(), w.devicePage());
        // A camcorder that has finished loading goes straight to the list, with its one clip.
        EXPECT_EQ(w.mediaBoxContent(), w.tableViewCtrl()->view());
        EXPECT_EQ(w.tableViewCtrl()->mediaTracks().size(), 1);
    });

    // A camcorder opening with a phone connected shows the camcorder; a phone opening the phone.
    const auto phoneItem = connected(phone(QStringLiteral("FP1"), 2));
    // connected() left the phone current. It is cleared so that the next two openings are decided
    // by the flag, not by a phone chosen earlier.
    window->setCurDeviceItem(nullptr);
    runAndInspect(false, [&](DeviceMediaLoadWndCtrl& w) {
        EXPECT_EQ(w.curCameraItem(), camera);
        EXPECT_FALSE(w.curDeviceItem());
    });
    // The same two sources with the other flag: now the phone wins and its two videos are listed.
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        EXPECT_EQ(w.curDeviceItem(), phoneItem);
        EXPECT_FALSE(w.curCameraItem());
        EXPECT_EQ(w.tableViewCtrl()->mediaTracks().size(), 2);
        EXPECT_FALSE(w.listButton()->isHidden());
    });
}

// These phones come in through the backend and are not connected beforehand, so the window has to
// pick one and connect it by itself.
TEST_F(DeviceMediaWindow, SeveralPhonesAtOpeningConnectTheLastListed)
{
    makeWindow();
    const auto first = phone(QStringLiteral("SP1"), 1);
    const auto second = phone(QStringLiteral("SP2"), 2);
    backend->attach(first);
    backend->attach(second);
    // The arrivals are delivered before the window opens, so it meets both phones at its opening.
    backend->drain();
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        // The window connects after it is up, so the current phone and the full device list are
        // waited for.
        ASSERT_TRUE(TestWait::until([&] { return w.curDeviceItem() && devices.count() == 2; }));
        EXPECT_EQ(w.curDeviceItem()->mobileDevice(), second);
        EXPECT_TRUE(TestWait::until(
            [&] { return w.mediaBoxContent() == w.tableViewCtrl()->view() && w.tableViewCtrl()->mediaTracks().size() == 2; },
            60000))
            << "the last phone listed is connected and its videos shown";
        // Counting the attempts shows that the first phone was not tried and then dropped: one
        // connection was made, to the second.
        EXPECT_EQ(first->attempts(), 0);
        EXPECT_EQ(second->attempts(), 1);
        // Two phones: the pull-down lists both.
        EXPECT_TRUE(w.deviceListButton()->cell()->showArrow());
        EXPECT_EQ(menuTitles().size(), 2);
    });
}

// Covers the pull-down with one device and with two, and what picking an entry does. Entries
// follow the order phone, then camcorder.
TEST_F(DeviceMediaWindow, DeviceMenuListsPhonesFirstAndPickingTheCurrentPhoneChangesNothing)
{
    makeWindow();
    const auto item = connected(phone(QStringLiteral("MP1"), 1, DevicePlatformIOS, QStringLiteral("Pocket")));
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        // One phone: no menu and no arrow.
        EXPECT_FALSE(w.deviceListButton()->cell()->showArrow());
        // With a single device the button only shows its name, here the display name given to
        // phone().
        EXPECT_TRUE(menuTitles().isEmpty());
        EXPECT_EQ(w.deviceListButton()->title(), QStringLiteral("Pocket"));
    });

    const auto camera = camcorder(QStringLiteral("Menu"), 1);
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        EXPECT_TRUE(w.deviceListButton()->cell()->showArrow());
        EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("Pocket"), DeviceMediaLoadWndCtrl::cameraTitle(*camera)}));
        const auto entries = w.deviceListButton()->cmmenu()->itemArray();
        // The tracks and a selected row are noted before the phone's own entry is picked. A reload
        // could bring equal tracks back, but the selection tells that the list was left alone.
        const auto tracks = w.tableViewCtrl()->mediaTracks();
        w.tableViewCtrl()->tableView()->selectRow(0);
        w.deviceItemSelected(entries.at(0).get());
        EXPECT_EQ(w.curDeviceItem(), item);
        EXPECT_EQ(w.tableViewCtrl()->mediaTracks(), tracks);
        EXPECT_EQ(w.tableViewCtrl()->tableView()->selectedRowIndexes(), QList<int>{0}) << "nothing was reloaded";
        // The camcorder's entry shows the camcorder.
        w.deviceItemSelected(entries.at(1).get());
        // Taking the camcorder clears the current phone: the two are not set together.
        EXPECT_EQ(w.curCameraItem(), camera);
        EXPECT_FALSE(w.curDeviceItem());
    });
}

// When the current phone is pulled out, the window moves to another one without asking, and passes
// over devices of the car platform.
TEST_F(DeviceMediaWindow, RemovingTheCurrentPhoneSwitchesToTheFirstNonCarPhone)
{
    makeWindow();
    const auto a = phone(QStringLiteral("RA"), 1);
    const auto car = phone(QStringLiteral("RCar"), 1, DevicePlatformCar);
    const auto b = phone(QStringLiteral("RB"), 3);
    const auto itemA = connected(a);
    // Listed between the two phones, the car is first in line once `a` is gone, so choosing simply
    // the first device would be noticed.
    connected(car);
    const auto itemB = connected(b);
    // Connecting `b` made it current, so the choice is put back to `a`, the phone to be removed.
    devices.setCurDeviceItem(itemA);
    // The backend has to know the phones before it can report one as detached; connected() does
    // not go through it.
    for (const auto& device : {a, car, b}) {
        backend->attach(device);
    }
    backend->drain();
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        EXPECT_EQ(w.curDeviceItem(), itemA);
        backend->detach(a);
        backend->drain();
        // Only `b` has three clips, so three rows mean that its list is the one shown.
        EXPECT_TRUE(TestWait::until([&] { return w.tableViewCtrl()->mediaTracks().size() == 3; }));
        EXPECT_EQ(w.curDeviceItem(), itemB);
        // The car and `b` remain; the car is passed over for showing but not dropped from the
        // list.
        EXPECT_EQ(devices.count(), 2);
        EXPECT_TRUE(warnings.isEmpty());
    });
}

// The same notice is posted in three situations: under another dialog, in the window's own modal
// run, and after closing. Only the second one gives a message.
TEST_F(DeviceMediaWindow, DisconnectionMessageOnlyUnderTheWindowsOwnModalRun)
{
    makeWindow();
    const auto device = phone(QStringLiteral("DC"), 1);
    const auto item = connected(device);
    const QString message = QStringLiteral("Your phone is disconnected. Please unlock your phone and re-connect it.");
    // Posts the notification directly with the device as its value, so the test picks the moment
    // without going through the backend.
    const auto post = [&] {
        NotificationCenter::defaultCenter().postNotification(kMobileDeviceDisConnected,
                                                             QVariant::fromValue(MobileDevicePtr(device)));
    };
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        // A box above the window holds the message back.
        QDialog above(w.window());
        // exec() below blocks, so the notice is sent by a timer that fires in the dialog's own
        // loop, while the dialog is on top.
        QTimer::singleShot(0, &above, [&] {
            post();
            // The condition is never met, so this is a plain wait of 200 ms in which a wrong
            // message would have time to appear.
            TestWait::until([] { return false; }, 200);
            above.done(0);
        });
        above.exec();
        EXPECT_TRUE(warnings.isEmpty());
        post();
        // The earlier notice was not kept for later: exactly one message comes, from this second
        // post.
        EXPECT_TRUE(TestWait::until([&] { return warnings.size() == 1; }));
        EXPECT_EQ(warnings.value(0), message);
        // After OK the connection view is shown for the phone.
        EXPECT_EQ(w.deviceSwitchContent(), w.connectManager()->view());
    });
    // Not shown: the phone is dropped from the list without a word.
    post();
    // The window is closed by now. The count of warnings stays at 1, and the phone leaves both the
    // list and the window.
    EXPECT_TRUE(TestWait::until([&] { return devices.count() == 0; }));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_FALSE(window->curDeviceItem());
    (void)item;
}

// A camcorder can be listed before its clips are loaded. The test keeps it in that state by
// occupying the shared queue, checks the sheet, then frees the queue and expects the clips without
// opening the window again.
TEST_F(DeviceMediaWindow, CamcorderStillLoadingShowsTheSheetWithoutCancelThenItsClips)
{
    makeWindow();
    // The shared loader is kept busy, so the camcorder waits in the queue.
    auto owner = std::make_unique<QObject>();
    // The same clip 200 times makes the loader busy for long enough. This must be queued before
    // the camcorder is added, or the camcorder would not have to wait.
    MediaLoadQueue::Request hold;
    for (int i = 0; i < 200; ++i) {
        hold.files << mtsClip();
    }
    hold.owner = owner.get();
    hold.hasOwner = true;
    MediaLoadQueue::share().enqueue(std::move(hold));
    // The folder is built by hand because camcorder() returns only after loading has ended, which
    // is the state to avoid here.
    const QString volume = TestHome::path() + QStringLiteral("/cam-Waiting");
    const QString stream = volume + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM");
    QDir().mkpath(stream);
    for (int i = 0; i < 2; ++i) {
        QFile::copy(mtsClip(), stream + QStringLiteral("/%1.MTS").arg(i, 5, 10, QLatin1Char('0')));
    }
    cameras->addAVCHDFolder(volume + QStringLiteral("/PRIVATE/AVCHD"));
    // Waits for the entry alone, not for its clips.
    ASSERT_TRUE(TestWait::until([&] { return cameras->cameraMediaItemCount() == 1; }));
    // The sheet is the modal window while it shows: the checks run from the event loop itself.
    DeviceMediaLoadWndCtrl& w = *window;
    bool ran = false;
    // The timer is set before runModal blocks and fires in its event loop. runAndInspect() waits
    // for the window to be the modal one, and here the sheet takes that place.
    QTimer::singleShot(20, [&] {
        ran = true;
        EXPECT_TRUE(TestWait::until([&] { return w.cameraLoaderSheet() && w.cameraLoaderSheet()->isVisible(); }));
        if (w.cameraLoaderSheet()) {
            EXPECT_TRUE(w.cameraLoaderSheet()->cancelButton()->isHidden());
        }
        EXPECT_TRUE(w.tableViewCtrl()->mediaTracks().isEmpty());
        // The window has made itself the camcorder manager's delegate for the time of the load.
        EXPECT_EQ(cameras->showInfoDelegate(), &w);
        // The loader is let go: the clips load and fill the list.
        owner.reset();
        MediaLoadQueue::share().loader().cancelLoads();
        // The two clips arrive by themselves, and the sheet must be gone once they are listed.
        EXPECT_TRUE(TestWait::until([&] { return w.tableViewCtrl()->mediaTracks().size() == 2; }, 30000));
        EXPECT_FALSE(w.cameraLoaderSheet() && w.cameraLoaderSheet()->isVisible());
        w.closeWindow();
    });
    w.runModal(kParent, false);
    EXPECT_TRUE(ran);
}

// Ten nodes of 1,500,000 bytes each; the second argument gives the selected rows.
TEST(DeviceMediaStatusLine, CountsAndSizesInUnitsOf1000)
{
    DeviceMediaLoadWndCtrl::NodeList nodes;
    for (int i = 0; i < 10; ++i) {
        auto node = std::make_shared<QVMediaNode>();
        node->setSize(1500000);
        nodes << node;
    }
    // Three selected make 4,500,000 bytes, so 4.5 MB; in units of 1024 it would read 4.3. With
    // nothing selected the text counts all ten, 15.0 MB, and with no nodes it is empty.
    EXPECT_EQ(DeviceMediaLoadWndCtrl::statusText(nodes, {0, 4, 9}), QStringLiteral("3 of 10 item(s), 4.5 MB"));
    EXPECT_EQ(DeviceMediaLoadWndCtrl::statusText(nodes, {}), QStringLiteral("10 items, 15.0 MB"));
    EXPECT_EQ(DeviceMediaLoadWndCtrl::statusText({}, {}), QString());
}

// Plays a broken file and then a good one in the same window, to show that a failed read leaves
// the player usable.
TEST_F(DeviceMediaWindow, AVideoThatCannotBeReadBringsTheDevicePageBackWithAMessage)
{
    makeWindow();
    const auto device = phone(QStringLiteral("Bad"), 1);
    // Written before connected(), so it is listed as a second video although its bytes are not
    // one.
    TestHome::writeFile(device->root() + QStringLiteral("/DCIM/100APPLE/zbroken.mp4"), QByteArray(4096, 'x'));
    connected(device);
    runAndInspect(true, [&](DeviceMediaLoadWndCtrl& w) {
        DeviceMediaTableViewCtrl* list = w.tableViewCtrl();
        ASSERT_EQ(list->mediaTracks().size(), 2);
        QVCustomTableView* table = list->tableView();
        // Finds the row by title, which has no extension, so the test does not rely on the list's
        // order. It gives -1 if the title is missing.
        const auto rowOf = [&](const QString& title) {
            const auto tracks = list->mediaTracks();
            for (int i = 0; i < tracks.size(); ++i) {
                if (tracks.at(i)->title() == title) {
                    return i;
                }
            }
            return -1;
        };
        const auto nameCell = [&](int row) {
            return table->visualRect(table->model()->index(row, DeviceMediaTableViewCtrl::ColumnName)).center();
        };
        // The broken file: the player goes, the device page is back and the user is told.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, nameCell(rowOf(QStringLiteral("zbroken"))));
        // The player takes over the body at once, before it is known whether the file can be read;
        // the failure arrives later and is waited for.
        EXPECT_EQ(w.bodyContent(), static_cast<QWidget*>(w.player()->view()));
        EXPECT_TRUE(TestWait::until([&] { return !warnings.isEmpty(); }, 30000));
        EXPECT_EQ(warnings.value(0), QStringLiteral("The video could not be read from the device."));
        EXPECT_EQ(w.bodyContent(), w.devicePage());
        // The failed load is over, so nothing is pending when the next video is started.
        EXPECT_FALSE(w.player()->isLoading());
        // A good one plays in the body.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, nameCell(rowOf(QStringLiteral("clip0"))));
        // A current item means that the good file was read and given to the player.
        EXPECT_TRUE(TestWait::until([&] { return w.player()->currentItem() != nullptr; }, 30000));
        EXPECT_EQ(w.bodyContent(), static_cast<QWidget*>(w.player()->view()));
        // Still the one warning from the broken file.
        EXPECT_EQ(warnings.size(), 1);
    });
    // The good video was playing when the window closed, so the page must have been put back by
    // the closing itself.
    EXPECT_EQ(window->bodyContent(), window->devicePage()) << "closing the window closed the player";
}
