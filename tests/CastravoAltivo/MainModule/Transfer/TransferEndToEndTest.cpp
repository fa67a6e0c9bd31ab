// The Transfer module in the running window: files handed over while no phone is ready wait, the
// stand-in adb then reports a phone, the Transfer tab walks the connection flow to the task list,
// and Transfer All writes the files into the phone's tree (the AVI converted to MP4).
#include "CastravoAltivo/MainModule/Transfer/TransferTestSupport.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainPageRegistry.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferTaskManager.h"
#include "MainModule/Transfer/TransferViewCtrl.h"
#include "Platform/AppPaths.h"
#include "Platform/NotificationCenter.h"
#include "Velmora/EncFormatMgr.h"
#include "support/MediaFixtures.h"
#include "support/StandinAdb.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include "Devorin/AdbBackend.h"
#include "Devorin/MobileDeviceMgr.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace MainWindowHandOff;

namespace {

// Returns the container name ffprobe reports, or an empty string when ffprobe does not start, runs
// longer than 30 s or exits with an error. Output lacking the expected JSON also ends up empty,
// because each missing key yields an empty value. For MP4 the name is a comma-separated list of
// related formats, so callers search it instead of comparing it whole.
QString probeFormat(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                            QStringLiteral("json"), QStringLiteral("-show_format"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return QString();
    }
    return QJsonDocument::fromJson(probe.readAllStandardOutput())
        .object()
        .value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("format_name"))
        .toString();
}

} // namespace

// Order matters throughout: the format catalogue, theme and adb answers are ready before the
// manager and the window start, the files are handed over before the phone appears, and at the end
// the window goes before the manager and device list it uses.
TEST(TransferEndToEnd, WaitingFilesGoToTheStandinPhoneOnceItConnects)
{
    // The catalogue the conversion takes its muxer and encoders from, made as at start.
    ASSERT_TRUE(EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                            TestHome::path() + QLatin1Char('/') + kCustomFormatFileName));
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    StandinAdb adb;
    const QString serial = QStringLiteral("E2E1");
    const QString phone = adb.phoneRoot(serial);
    // The model given here comes back later as the device button's title, with its first letter
    // raised: "samsung Tab" becomes "Samsung Tab".
    adb.setAnswer(serial, QStringLiteral("getprop"),
                  "[ro.product.model]: [samsung Tab]\n[ro.product.brand]: [samsung]\n"
                  "[ro.build.version.release]: [13]\n");
    // The figures agree with each other in 1K blocks: 100000000 in total less 400 used leaves
    // 99999600 available, ample room for both files.
    adb.setAnswer(serial, QStringLiteral("df"),
                  "Filesystem 1K-blocks Used Available Use% Mounted on\n"
                  "/dev/fuse 100000000 400 99999600 1% /storage/emulated\n");
    std::vector<std::unique_ptr<DeviceBackend>> backends;
    backends.push_back(std::make_unique<AdbBackend>([] { return QStringList(); }));
    MobileDeviceMgr manager(std::move(backends));
    manager.start();
    QVMobileDeviceDataSource devices;

    MainPageRegistry pages;
    // Borrowed from the page the window owns. It stays null until the factory below has run and
    // must not be used once the window is gone.
    TransferViewCtrl* transfer = nullptr;
    // Captures the locals by reference; they are declared before the window and so outlive it.
    pages.transfer = [&]() -> std::unique_ptr<ITransferPage> {
        auto page = std::make_unique<TransferViewCtrl>(&manager, &devices);
        transfer = page.get();
        return page;
    };
    auto window = std::make_unique<MainWindowCtrl>(std::move(pages), [] { return true; });
    window->window()->show();
    // Handles the pending show events and draws the toolbar, which is later asked for the frame of
    // its Transfer item.
    QApplication::processEvents();
    window->toolBar()->repaint();
    QApplication::processEvents();

    // Two files handed over while no phone is ready.
    MediaFixtures::Request aviRequest;
    // The AVI has to be converted on its way to the phone, while the MP4 can go over as it is, so
    // the pair covers both routes.
    aviRequest.extension = QStringLiteral("avi");
    const QString avi = MediaFixtures::make(aviRequest);
    const QString mp4 = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(avi.isEmpty());
    ASSERT_FALSE(mp4.isEmpty());
    DownloadedItemList handed;
    for (const QString& path : {avi, mp4}) {
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        handed << item;
    }
    NotificationCenter::defaultCenter().postNotification(kAddToTransferNotification, QVariant::fromValue(handed),
                                                         {{kAminFrame, QStringLiteral("{{10, 10}, {40, 40}}")}});
    // The null test comes first because the page may not have been made yet when the polling
    // begins.
    ASSERT_TRUE(TestWait::until([&] { return transfer && transfer->waitTransferItems().size() == 2; }));

    // The Transfer tab: the connection flow's start page, with the notice counting the two.
    const QRect tab = window->toolBarItemFrame(MainWindowCtrl::TagTransfer);
    ASSERT_FALSE(tab.isEmpty());
    // The click goes to the toolbar widget itself, at the centre of the item's frame.
    QTest::mouseClick(window->toolBar(), Qt::LeftButton, {}, tab.center());
    ASSERT_TRUE(TestWait::until([&] { return window->currentPageView() == transfer->view(); }));
    ASSERT_TRUE(TestWait::until([&] { return !transfer->waitNotice()->isHidden(); }));
    EXPECT_TRUE(transfer->waitNoticeLabel()->text().startsWith(QStringLiteral("2 file")));
    EXPECT_EQ(transfer->bodyContent(), transfer->connectManager()->view());

    // The phone is plugged in: it is connected, loaded and its task list shows the two files.
    adb.setDevices(serial.toUtf8() + "\tdevice\n");
    // Only now does adb list a device. Finding it, connecting and loading all have to finish
    // within these 30 s.
    ASSERT_TRUE(TestWait::until([&] { return transfer->bodyContent() == transfer->transferManager()->view(); }, 30000));
    TransferManagerViewCtrl* list = transfer->transferManager();
    ASSERT_EQ(list->nodes().size(), 2);
    EXPECT_TRUE(transfer->waitNotice()->isHidden());
    EXPECT_EQ(transfer->deviceListButton()->title(), QStringLiteral("Samsung Tab"));
    EXPECT_TRUE(devices.curDeviceItem()->isLoaded());

    // Transfer All.
    QTest::mouseClick(list->transferAllButton(), Qt::LeftButton);
    // True once each row's item is finished. An empty list would pass at once, which the size
    // check above rules out. An item that ends in any other state keeps this false until the 180 s
    // run out.
    const auto rowsDone = [&] {
        for (const auto& node : list->nodes()) {
            if (node->downloadItem()->taskStatus() != DownloadedItemTaskStatusFinished) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(TestWait::until(rowsDone, 180000));
    // The rows hear it through their nodes, on the GUI thread.
    for (const auto& node : list->nodes()) {
        DownloadedItemViewCtrl* row = list->rowFor(node);
        ASSERT_TRUE(row);
        // The label can lag behind the status, so its text gets a wait of its own.
        EXPECT_TRUE(
            TestWait::until([&] { return row->taskResultLabel()->text() == QStringLiteral("Transfer successfully"); }));
        EXPECT_FALSE(row->taskResultLabel()->isHidden());
    }
    const QString videoFolder = phone + QStringLiteral("/storage/emulated/0/Video/");
    // completeBaseName drops only the last suffix, so a file called a.b.avi is looked for as
    // a.b.mp4.
    const QString converted = videoFolder + QFileInfo(avi).completeBaseName() + QStringLiteral(".mp4");
    const QString copied = videoFolder + QFileInfo(mp4).fileName();
    EXPECT_TRUE(probeFormat(converted).contains(QStringLiteral("mp4"))) << converted.toStdString();
    // Equal sizes are the sign that the MP4 was copied and not encoded again.
    EXPECT_EQ(QFileInfo(copied).size(), QFileInfo(mp4).size());

    // The rows may show success before the task objects reach an end state, so each task gets up
    // to 30 s more before the window is taken down. The result of this wait is not checked.
    for (const auto& task : list->taskManager()->tasks()) {
        TestWait::until([&] { return task->state() >= TransferTaskFinished; }, 30000);
    }
    // The page holds pointers to the manager and the device list, so the window goes first, then
    // the manager stops, and the work still queued is delivered while the remaining locals exist.
    window.reset();
    manager.stop();
    flushQueuedWork();
}
