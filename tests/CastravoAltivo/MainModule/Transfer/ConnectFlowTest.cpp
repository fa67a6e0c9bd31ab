/*
 * Drives the connection flow with folder-backed devices whose status, check and connect result
 * each test sets, then looks at the page shown, the notifications posted and the events collected.
 * Attempts run on the global thread pool, so outcomes are awaited with a time limit, while
 * outcomes that must not happen get a short fixed wait before the counts are compared. The last
 * two tests work on the connecting page and the USB debugging page alone, without a device.
 */
#include "MainModule/Transfer/DeviceConnect/ConnectFailedViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectingViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/StartConnectViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/USBDebugViewCtrl.h"
#include "MainModule/Transfer/TransferConstants.h"

#include "CastravoAltivo/MainModule/Transfer/TransferTestSupport.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace {

// Holds the flow with the device list it works on and the logs of what it announced. The list is
// declared before the flow, which takes its address, so it is built first and destroyed last.
class ConnectFlow : public ::testing::Test {
protected:
    ConnectFlow()
    {
        flow.setCollect(
            [this](const QString&, const QString& action, const QString& label) { events.add(action, label); });
        flow.view()->resize(900, 520);
    }

    // The serial names the folder as well as the device, so a test with two devices has to pass
    // two serials or they would share one tree. The device is also kept in the created list, where
    // the destructor finds it.
    std::shared_ptr<FolderDevice> makeDevice(uint64_t platform, const QString& serial = QStringLiteral("F1"))
    {
        const QString root = TestHome::path() + QStringLiteral("/phone-") + serial;
        QDir().mkpath(root);
        auto device = std::make_shared<FolderDevice>(root, platform, serial);
        created << device;
        return device;
    }

    // Runs while the members still exist: it waits up to 10 s for the pool to go idle, detaches
    // each device from its delegate, and then delivers what is still queued.
    ~ConnectFlow() override
    {
        // Attempts still on the pool end before the devices go.
        TestWait::until([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 10000);
        for (const auto& device : created) {
            device->setDeviceDelegate(nullptr);
        }
        flushQueuedWork();
    }

    QVMobileDeviceDataSource devices;
    ConnectManagerViewCtrl flow{&devices};
    CollectLog events;
    NotificationLog successes{kMobileDeviceConnectSuccessed};
    NotificationLog failures{kMobileDeviceConnectEndAndFailed};
    QList<std::shared_ptr<FolderDevice>> created;
};

} // namespace

// From the device's platform, status and preparation check to the page the flow shows.
TEST_F(ConnectFlow, StatusAndCheckChooseThePage)
{
    // The outcome a row expects, which also selects the checks made for it below.
    enum Page { Connecting, Guide, Failure, Connected };
    struct Case {
        const char* name;
        uint64_t platform;
        uint64_t status; // before the start
        uint64_t check;
        uint64_t connectsTo; // what an attempt gives
        Page page;
        int variant; // failure variant
        int attempts;
        int failedEvents;
    };
    // The rows differ in as little as possible. A check of 0 sends Android to the guide without an
    // attempt, yet a car device with the same 0 is tried once. Connect result 6 gives a different
    // failure variant on iOS and on Android. Variant -1 stands in rows that show no failure page,
    // and it is never compared.
    const Case cases[] = {
        {"connected: no attempt", DevicePlatformAndroid, 4, 15, 4, Connecting, -1, 0, 0},
        {"connecting: no attempt", DevicePlatformIOS, 3, 15, 4, Connecting, -1, 0, 0},
        {"usb debugging off", DevicePlatformAndroid, 0, 0, 4, Guide, -1, 0, 1},
        {"car device tried despite check", DevicePlatformCar, 0, 0, 4, Connected, -1, 1, 0},
        {"asleep", DevicePlatformAndroid, 0, 15, 5, Failure, ConnectFailedViewCtrl::Asleep, 1, 1},
        {"passcode", DevicePlatformIOS, 0, 15, 7, Failure, ConnectFailedViewCtrl::IOSPasscode, 1, 1},
        {"iOS trust", DevicePlatformIOS, 0, 15, 6, Failure, ConnectFailedViewCtrl::IOSTrust, 1, 1},
        {"Android authorisation", DevicePlatformAndroid, 0, 15, 6, Failure, ConnectFailedViewCtrl::AndroidAuthorization,
         1, 1},
        {"other status", DevicePlatformAndroid, 0, 15, 2, Failure, ConnectFailedViewCtrl::Generic, 1, 1},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture and its logs keep growing, so each row compares against the
        // counts taken before it started.
        const int successesBefore = successes.count();
        const int failuresBefore = failures.count();
        const int failedBefore = events.count(QStringLiteral("Transfer_Connect_State/Failed"));
        // Serials run from S1 to S9, which gives each row its own folder and a device whose
        // attempt count belongs to that row alone.
        auto device = makeDevice(c.platform, QStringLiteral("S%1").arg(++serial));
        device->setStatus(c.status);
        device->setPrepareCheck(c.check);
        device->setConnectResult(c.connectsTo);
        // The device is fully set up before this call, because the flow chooses its path from the
        // status and the check.
        flow.startConnectDevice(devices.addDeviceItem(device));

        switch (c.page) {
        case Connecting:
            // This page is expected to stay, so there is no change to wait for. The 150 ms give an
            // unwanted attempt time to show up in the attempt count below.
            QTest::qWait(150);
            EXPECT_EQ(flow.contentView(), flow.connectingPage()->view());
            EXPECT_TRUE(flow.connectingPage()->isAnimating());
            break;
        case Guide:
            // A failed ASSERT leaves the whole test, so the rows after it are not run; a failed
            // EXPECT lets them go on.
            ASSERT_TRUE(TestWait::until([&] { return flow.contentView() == flow.usbDebugPage()->view(); }));
            EXPECT_EQ(flow.usbDebugPage()->currentTab(), 0);
            break;
        case Failure:
            ASSERT_TRUE(TestWait::until([&] { return flow.contentView() == flow.failedPage()->view(); }));
            EXPECT_EQ(flow.failedPage()->variant(), c.variant);
            EXPECT_EQ(failures.count(), failuresBefore + 1);
            EXPECT_FALSE(flow.connectingPage()->isAnimating());
            break;
        case Connected:
            ASSERT_TRUE(TestWait::until([&] { return successes.count() == successesBefore + 1; }));
            // The notification carries the data source's item for the device, not the device
            // itself.
            EXPECT_EQ(successes.last().value<MobileDeviceItemPtr>(), devices.findDevicesItem(device));
            break;
        }
        EXPECT_EQ(device->attempts(), c.attempts);
        // The guide row counts here too: it logs one Failed event although no attempt was made.
        EXPECT_EQ(events.count(QStringLiteral("Transfer_Connect_State/Failed")), failedBefore + c.failedEvents);
        if (c.page != Connected) {
            EXPECT_EQ(successes.count(), successesBefore);
        }
    }
}

TEST_F(ConnectFlow, AndroidAuthorisationRetriesOnceThePhoneIsReady)
{
    auto device = makeDevice(DevicePlatformAndroid);
    device->setConnectResult(DeviceConnectionNotAuthorized);
    const auto item = devices.addDeviceItem(device);
    flow.startConnectDevice(item);
    // The page and its variant are awaited together, so the button is read only once the
    // authorisation variant is on screen.
    ASSERT_TRUE(TestWait::until(
        [&] { return flow.failedPage()->variant() == 1 && flow.contentView() == flow.failedPage()->view(); }));
    ASSERT_TRUE(flow.failedPage()->button());
    EXPECT_EQ(flow.failedPage()->button()->text(), QStringLiteral("Reconnect"));

    // The user allows the computer on the phone: the device layer says so, the flow tries again.
    device->setConnectResult(DeviceConnectionConnected);
    // The new connect result is in place before this notice, since the notice is what sets off the
    // second attempt; in the other order that attempt could be refused again.
    device->notifyReady();
    ASSERT_TRUE(TestWait::until([&] { return successes.count() == 1; }));
    // One refused attempt plus the one the notice started.
    EXPECT_EQ(device->attempts(), 2);
    EXPECT_EQ(successes.last().value<MobileDeviceItemPtr>(), item);
    EXPECT_TRUE(item->isLoaded());
    EXPECT_EQ(events.count(QStringLiteral("Transfer_Connect_State/Success")), 1);
    EXPECT_TRUE(events.events().contains(QStringLiteral("Deviceinfo/Android_Folder_10")));

    // "Retry" on a generic failure goes back through the connecting page.
    device->setConnectResult(2);
    flow.reconnectDevice();
    // Result 2 leads to variant 0, as in the table's last row. The attempt count is part of the
    // condition, so the check holds only after a third real attempt.
    ASSERT_TRUE(TestWait::until([&] { return flow.failedPage()->variant() == 0 && device->attempts() == 3; }));
}

// The first device is held inside its load while the second connects completely. Once released,
// the first still finishes loading, but the success count has to stay at one.
TEST_F(ConnectFlow, TwoAtOnceBothLoadOnlyTheLastIsAnnounced)
{
    auto first = makeDevice(DevicePlatformAndroid, QStringLiteral("A1"));
    auto second = makeDevice(DevicePlatformAndroid, QStringLiteral("B1"));
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<bool> firstLoading{false};
    // Runs on a thread other than the test's, which is why the flag is atomic. The wait gives up
    // after 10 s, so the load goes on even if the release never comes.
    first->setBeforeLoad([&](const QString&) {
        firstLoading = true;
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(10), [&] { return go; });
    });
    const auto firstItem = devices.addDeviceItem(first);
    const auto secondItem = devices.addDeviceItem(second);
    flow.startConnectDevice(firstItem);
    // The second start has to wait for this, otherwise the first load might not have begun and the
    // two would not overlap.
    ASSERT_TRUE(TestWait::until([&] { return firstLoading.load(); }));
    flow.startConnectDevice(secondItem);
    ASSERT_TRUE(TestWait::until([&] { return successes.count() == 1; }));
    {
        // The flag changes under the mutex, so the waiting load cannot miss the change between
        // testing it and going to sleep.
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(TestWait::until([&] { return firstItem->isLoaded(); }));
    // Gives a late announcement of the first device time to arrive before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(successes.count(), 1);
    EXPECT_EQ(successes.last().value<MobileDeviceItemPtr>(), secondItem);
    EXPECT_TRUE(secondItem->isLoaded());
}

TEST_F(ConnectFlow, DeviceRemovedDuringTheLoadIsNeverAnnounced)
{
    auto device = makeDevice(DevicePlatformAndroid);
    std::atomic<bool> removed{false};
    // Removes the device from inside its own load, so the removal falls between the start of the
    // attempt and its end.
    device->setBeforeLoad([&](const QString&) {
        device->remove();
        removed = true;
    });
    NotificationLog disconnected(kMobileDeviceDisConnected);
    const auto item = devices.addDeviceItem(device);
    flow.startConnectDevice(item);
    ASSERT_TRUE(TestWait::until([&] { return removed.load(); }));
    // An announcement that must not come cannot be awaited, so the test allows 300 ms for a wrong
    // one.
    QTest::qWait(300);
    EXPECT_EQ(successes.count(), 0);
    EXPECT_FALSE(item->isLoaded());
    EXPECT_EQ(disconnected.count(), 1);
    // The disconnect notice carries the device, whereas the success notice carries its item.
    EXPECT_EQ(disconnected.last().value<MobileDevicePtr>(), device);
}

TEST_F(ConnectFlow, StartPageWithoutADevice)
{
    flow.setIsShowUSBCameraSupport(true);
    // A null item means there is nothing to connect, and the flow shows its start page. The camera
    // setting is made beforehand, so the page comes up with that label visible.
    flow.startConnectDevice(nullptr);
    ASSERT_TRUE(TestWait::until([&] { return flow.contentView() == flow.startPage()->view(); }));
    EXPECT_FALSE(flow.startPage()->cameraLabel()->isHidden());
    EXPECT_EQ(flow.startPage()->titleLabel()->text(), QStringLiteral("Connect your device with USB cable"));
}

TEST(ConnectingPage, BarFillsIn130TicksThenWaitsAt99AndFramesWrap)
{
    ConnectingViewCtrl page;
    page.startConnectAnimation(); // shows frame 00 and the empty bar at once
    EXPECT_EQ(page.shownFrame(), 0);
    EXPECT_DOUBLE_EQ(page.progressValue(), 0);
    // Ticks are called by hand with no event loop in between. These 130 and the one after them
    // make 131, and with frame 00 from the start call that is 132 frames: 54 in the first pass, 53
    // in the second, 25 left for the third.
    for (int i = 0; i < 130; ++i) {
        page.tick();
    }
    EXPECT_DOUBLE_EQ(page.progressValue(), 100);
    page.tick();
    EXPECT_DOUBLE_EQ(page.progressValue(), 99);
    // 132 frames shown: 00 to 53, then 01 to 53, then 01 to 25.
    EXPECT_EQ(page.shownFrame(), 25);
    page.stopConnectAnimation();
    EXPECT_FALSE(page.isAnimating());
    // Stopping also rewinds to the first frame.
    EXPECT_EQ(page.shownFrame(), 0);
}

TEST(USBDebugPage, StepTextsByTagAndVersionButtons)
{
    USBDebugViewCtrl page;
    EXPECT_EQ(USBDebugViewCtrl::stepText(2),
              QStringLiteral("Tap  \"Build Number\" 7 times in \nrapid succession > \"Back\""));
    EXPECT_EQ(USBDebugViewCtrl::stepText(4), QStringLiteral("Turn on \"Developer Options\" > \"USB \nDebugging\""));
    // A tag without a text gives a null string, which isNull tells apart from a merely empty one.
    EXPECT_TRUE(USBDebugViewCtrl::stepText(9).isNull());
    // Every long field of a tab took its tag's text; the step numbers kept theirs.
    for (int i = 0; i < page.tabView()->count(); ++i) {
        for (QLabel* label : page.tabView()->widget(i)->findChildren<QLabel*>()) {
            // Labels named stepText have to match the text for their tag property. The others have
            // to stay below the length from which a field counts as a step text.
            if (label->objectName() == QLatin1String("stepText")) {
                EXPECT_EQ(label->text(), USBDebugViewCtrl::stepText(label->property("tag").toInt()));
            } else {
                EXPECT_LT(label->text().size(), USBDebugViewCtrl::kStepTextMinLength);
            }
        }
    }
    page.view()->show();
    QTest::mouseClick(page.versionButtons().at(2), Qt::LeftButton);
    EXPECT_EQ(page.currentTab(), 2);
    // The buttons are exclusive: of these four, only the clicked one at index 2 may be checked.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.versionButtons().at(i)->isChecked(), i == 2);
    }
    EXPECT_EQ(page.faqLink()->url(), QStringLiteral("https://www.example.com/support/device-connection/"));
}
