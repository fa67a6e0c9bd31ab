/*
 * Tests the device page as a whole, from a phone being attached to the switch to another one when
 * it goes, along with the texts it builds. The fixture runs a real device manager on one backend,
 * through which a test attaches and detaches phones by hand. News of a phone travels from the
 * backend through the manager to the page, which takes the first one as current and shows its
 * transfer list. These steps do not finish inside the call that causes them, so the tests wait for
 * what the page shows.
 */
#include "MainModule/Transfer/TransferViewCtrl.h"

#include "CastravoAltivo/MainModule/Transfer/TransferTestSupport.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaAdditions/StringEnhance.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferTaskManager.h"
#include "MainModule/Transfer/DeviceTransfer/View/TransTaskCell.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Menvoy/CMMenuItem.h"
#include "support/FolderBackend.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include "Devorin/MobileDeviceMgr.h"

#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>

namespace {

class TransferPage : public ::testing::Test {
protected:
    TransferPage()
    {
        auto owned = std::make_unique<FolderBackend>();
        // The manager takes over the backend, so the raw pointer is kept from before the move;
        // tests use it to attach and detach phones.
        backend = owned.get();
        std::vector<std::unique_ptr<DeviceBackend>> backends;
        backends.push_back(std::move(owned));
        manager = std::make_unique<MobileDeviceMgr>(std::move(backends));
        manager->start();
        page = std::make_unique<TransferViewCtrl>(manager.get(), &devices);
        TransferViewCtrl::Services services;
        services.warning = [this](const QString& message, const QString&, const QString&, const QRect&) {
            warnings << message;
            return 1;
        };
        page->setServices(services);
        host.resize(900, 600);
        page->view()->setParent(&host);
        page->view()->setGeometry(host.rect());
        host.show();
        page->view()->show();
    }

    // The order matters. Running writes and pool threads end first, then the page goes while the
    // manager it points to still exists. It also has to go before the host, because a QWidget
    // deletes its children and the host, declared later, would otherwise be destroyed first.
    ~TransferPage() override
    {
        for (const auto& task : page->transferManager()->taskManager()->tasks()) {
            TestWait::until([&] { return task->state() >= TransferTaskFinished; }, 30000);
        }
        TestWait::until([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 10000);
        page.reset();
        manager->stop();
        for (const auto& device : made) {
            device->setDeviceDelegate(nullptr);
        }
        flushQueuedWork();
    }

    // The serial also names the folder, so two phones do not share files. The phone is neither
    // attached nor connected here; made keeps it so that the destructor can take its delegate
    // away.
    std::shared_ptr<FolderDevice> makeDevice(uint64_t platform, const QString& serial)
    {
        const QString root = TestHome::path() + QStringLiteral("/page-") + serial;
        QDir().mkpath(root);
        auto device = std::make_shared<FolderDevice>(root, platform, serial);
        made << device;
        return device;
    }

    static std::shared_ptr<DownloadedItem> waiting(const QString& name)
    {
        const QString path = TestHome::path() + QStringLiteral("/waiting/") + name;
        TestHome::writeFile(path, "x");
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        return item;
    }

    // Declared before the page, which is given a pointer to it, so that it is destroyed later.
    QVMobileDeviceDataSource devices;
    FolderBackend* backend = nullptr;
    std::unique_ptr<MobileDeviceMgr> manager;
    std::unique_ptr<TransferViewCtrl> page;
    QWidget host;
    QStringList warnings;
    QList<std::shared_ptr<FolderDevice>> made;
};

} // namespace

TEST(TransferPageTexts, WaitingNoticeIsSingularOnlyForOneFileInExactlyEnglish)
{
    EXPECT_EQ(TransferViewCtrl::waitingNotice(2, QStringLiteral("en")),
              QStringLiteral("2 file(s) are waiting to be transferred to your device."));
    EXPECT_EQ(TransferViewCtrl::waitingNotice(1, QStringLiteral("en")),
              QStringLiteral("1 file is waiting to be transferred to your device."));
    // One file alone is not enough: the language must be exactly en, and a code with a region such
    // as en-US gets the general wording.
    EXPECT_EQ(TransferViewCtrl::waitingNotice(1, QStringLiteral("en-US")),
              QStringLiteral("1 file(s) are waiting to be transferred to your device."));
}

TEST(TransferPageTexts, MiddleTruncation)
{
    const QString sixty = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567");
    ASSERT_EQ(sixty.size(), 60);
    const QString cut = StringEnhance::stringByTruncatingMiddleToLength(sixty, 50);
    // The ellipsis counts towards the limit: 34 characters, the mark and 15 more make 50. A limit
    // of 0 gives an empty string, and a name within the limit comes back unchanged.
    EXPECT_EQ(cut, sixty.left(34) + QChar(0x2026) + sixty.right(15));
    EXPECT_EQ(cut.size(), 50);
    EXPECT_EQ(StringEnhance::stringByTruncatingMiddleToLength(sixty, 0), QString());
    EXPECT_EQ(StringEnhance::stringByTruncatingMiddleToLength(QStringLiteral("short.mp4"), 50),
              QStringLiteral("short.mp4"));
    // A narrow cell takes the shorter cuts.
    EXPECT_EQ(TransTaskCell::displayName(QStringLiteral("/x/") + sixty, 2000).size(), 50);
    EXPECT_EQ(TransTaskCell::displayName(QStringLiteral("/x/") + sixty, 80).size(), 30);
}

TEST(TransferPageTexts, DeviceTitles)
{
    const QString root = TestHome::path() + QStringLiteral("/titles");
    QDir().mkpath(root);
    struct Case {
        uint64_t platform;
        QString name;
        QString title;
    };
    // On Android a leading samsung gets its capital; on iOS the name is passed through as it is,
    // markup included. Without a name the platform decides between the two general titles.
    const Case cases[] = {
        {DevicePlatformAndroid, QStringLiteral("samsung SM-G991B"), QStringLiteral("Samsung SM-G991B")},
        {DevicePlatformAndroid, QString(), QStringLiteral("Android device")},
        {DevicePlatformIOS, QString(), QStringLiteral("Mobile device")},
        {DevicePlatformIOS, QStringLiteral("samsung <b>x</b>"), QStringLiteral("samsung <b>x</b>")},
    };
    for (const Case& c : cases) {
        auto device = std::make_shared<FolderDevice>(root, c.platform);
        device->setDisplayName(c.name);
        EXPECT_EQ(TransferViewCtrl::checkDeviceTitle(device), c.title);
    }
}

TEST_F(TransferPage, WaitingFilesShowInTheNoticeAndLeaveThroughThePopup)
{
    page->addDownloadedItem({waiting(QStringLiteral("w1.mp4")), waiting(QStringLiteral("w2.mp4"))});
    const auto again = page->waitTransferItems().first();
    page->addDownloadedItem({again}); // the same record waits once
    page->startShowView();
    ASSERT_TRUE(TestWait::until([&] { return !page->waitNotice()->isHidden(); }));
    EXPECT_TRUE(page->waitNoticeLabel()->text().startsWith(QStringLiteral("2 file")));
    EXPECT_TRUE(page->addFilesButton()->isHidden());

    QTest::mouseClick(page->waitNoticeLabel(), Qt::LeftButton, {}, QPoint(5, page->waitNoticeLabel()->height() / 2));
    ASSERT_TRUE(TestWait::until([&] { return page->popupWindow() && page->popupWindow()->isVisible(); }));
    EXPECT_EQ(page->waitTable()->model()->rowCount(), 2);
    // Over a row: its delete button; each click takes one file out.
    for (int left = 2; left > 0; --left) {
        // Works from the bottom up: left is 2 and then 1, so row 1 goes first and row 0 after it.
        // The mouse move is called directly with the centre of the cell; it brings up the delete
        // button for that row, and the click removes the record at once.
        const QRect cell = page->waitTable()->visualRect(page->waitTable()->model()->index(left - 1, 0));
        page->waitTableMouseMoved(cell.center());
        ASSERT_FALSE(page->deleteButton()->isHidden());
        QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
        EXPECT_EQ(page->waitTransferItems().size(), left - 1);
    }
    // The last one closed the pop-up and the notice.
    EXPECT_FALSE(page->popupWindow()->isVisible());
    EXPECT_TRUE(page->waitNotice()->isHidden());
    EXPECT_EQ(page->focusRowIndex(), -1);
}

TEST_F(TransferPage, PullDownNamesTheDeviceAndListsTwo)
{
    auto first = makeDevice(DevicePlatformAndroid, QStringLiteral("P1"));
    first->setDisplayName(QStringLiteral("samsung Galaxy"));
    backend->attach(first);
    // The first phone becomes the page's and is walked to its task list.
    ASSERT_TRUE(TestWait::until([&] { return page->bodyContent() == page->transferManager()->view(); }));
    EXPECT_EQ(page->deviceListButton()->title(), QStringLiteral("Samsung Galaxy"));
    EXPECT_FALSE(page->deviceListButton()->cell()->showArrow());
    // With one phone there is nothing to choose, so the arrow is off and the menu empty. A second
    // phone brings the count to 2 and not 1, because the current phone is listed as well.
    EXPECT_EQ(page->deviceListButton()->cmmenu()->numberOfItems(), 0);
    EXPECT_FALSE(page->addFilesButton()->isHidden());

    auto second = makeDevice(DevicePlatformIOS, QStringLiteral("P2"));
    second->setDisplayName(QStringLiteral("Pad"));
    backend->attach(second);
    ASSERT_TRUE(TestWait::until([&] { return page->deviceListButton()->cmmenu()->numberOfItems() == 2; }));
    EXPECT_TRUE(page->deviceListButton()->cell()->showArrow());
    EXPECT_EQ(page->deviceListButton()->cmmenu()->itemAtIndex(1)->title(), QStringLiteral("Pad"));
    EXPECT_EQ(page->curDeviceItem()->mobileDevice(), first); // the new one only joins the menu
}

TEST_F(TransferPage, SwitchingIsRefusedWhileARowRunsAndRemovalSwitchesToTheSecond)
{
    auto first = makeDevice(DevicePlatformAndroid, QStringLiteral("R1"));
    auto second = makeDevice(DevicePlatformAndroid, QStringLiteral("R2"));
    backend->attach(first);
    // Waits for the first phone to be taken before the second is attached; otherwise it would not
    // be certain which of them is current.
    ASSERT_TRUE(TestWait::until([&] { return page->bodyContent() == page->transferManager()->view(); }));
    backend->attach(second);
    ASSERT_TRUE(TestWait::until([&] { return page->deviceListButton()->cmmenu()->numberOfItems() == 2; }));
    // Being connected already, the second phone can go straight to its transfer list when the page
    // turns to it.
    second->setStatus(DeviceConnectionConnected); // connected meanwhile (by the device window, say)

    // A run whose write waits.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<bool> writing{false};
    // Blocks the worker in its write, which keeps the row running through both the refused switch
    // and the removal of the phone.
    first->setOnAdd([&](const QString&) {
        writing = true;
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(20), [&] { return go; });
    });
    auto file = waiting(QStringLiteral("run.mp4"));
    page->transferManager()->addTransferItem({file}, page->curDeviceItem());
    page->transferManager()->transferAll();
    ASSERT_TRUE(TestWait::until([&] { return writing.load(); }));
    // Keeps the task within reach, since the manager's list is emptied when the phone goes.
    const auto task = page->transferManager()->taskManager()->tasks().first();

    page->deviceItemSelected(page->deviceListButton()->cmmenu()->itemAtIndex(1).get());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Can't switch device when it is transferring!")});
    EXPECT_EQ(page->curDeviceItem()->mobileDevice(), first);

    // The phone goes mid-run: the run stops, the page turns to the other phone.
    backend->detach(first);
    // go is still false here, so the page has to turn to the second phone without waiting for the
    // blocked write. The transfer list is checked with a wait of its own, as it may follow later.
    ASSERT_TRUE(
        TestWait::until([&] { return page->curDeviceItem() && page->curDeviceItem()->mobileDevice() == second; }));
    ASSERT_TRUE(TestWait::until([&] { return page->transferManager()->deviceItem() == page->curDeviceItem(); }));
    EXPECT_TRUE(task->isStopped());
    EXPECT_TRUE(page->transferManager()->taskManager()->tasks().isEmpty());
    EXPECT_EQ(page->bodyContent(), page->transferManager()->view());
    EXPECT_EQ(devices.count(), 1);
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    // The stopped task finishes only after its write returns. The destructor no longer finds it in
    // the manager's list, and the hook refers to locals of this test, so the end is awaited here.
    ASSERT_TRUE(TestWait::until([&] { return task->state() == TransferTaskFinished; }));
}

TEST_F(TransferPage, AConnectionWhileHiddenIsAnnouncedAsABubble)
{
    // The log must exist before the connection starts, or the bubble could be missed. The phone is
    // handed to the page directly and not through the backend, and the bubble carries its display
    // name.
    NotificationLog bubbles(MainWindowHandOff::kMobileDeviceConnectBubbleNotification);
    page->view()->hide();
    auto phone = makeDevice(DevicePlatformAndroid, QStringLiteral("H1"));
    phone->setDisplayName(QStringLiteral("Hidden phone"));
    const auto item = devices.addDeviceItem(phone);
    page->setCurDeviceItem(item);
    page->connectManager()->startConnectDevice(item);
    ASSERT_TRUE(TestWait::until([&] { return bubbles.count() == 1; }));
    EXPECT_EQ(bubbles.last().toString(), QStringLiteral("Hidden phone"));
}
