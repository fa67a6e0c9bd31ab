/*
 * Drives the controller of the transfer list the way a user would: adding files, sending them,
 * using the menu, deleting and playing. The fixture replaces the services that play, reveal or ask
 * with lambdas that note the call and return a preset answer, so a test can count the questions.
 * Files go in as download records together with a device item, and the list shows the rows of the
 * device it was last given. Transfers run on a worker against a device backed by a folder, so
 * their results are waited for with a time limit.
 */
#include "MainModule/Transfer/DeviceTransfer/TransferManagerViewCtrl.h"

#include "CastravoAltivo/MainModule/Transfer/TransferTestSupport.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/DataLayer/TransferDataItem.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferTaskManager.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <condition_variable>

namespace {

class TransferList : public ::testing::Test {
protected:
    // Both reminder keys live in the shared defaults and outlast a test; the removal test leaves
    // one of them set. Clearing them here switches the questions on again.
    void SetUp() override
    {
        UserDefaults::standard().setBool(false, kDoNotRemindDelete4Transfer);
        UserDefaults::standard().setBool(false, kDoNotRemindDeleteAll4Transfer);
        TransferListServices services;
        services.play = [this](const std::shared_ptr<MediaPlayerItem>& item, MediaPlayerListDelegate* list) {
            played << item;
            playList = list;
        };
        services.revealFile = [this](const QString& path) { revealed << path; };
        services.confirmDelete = [this](bool all, const QRect&, bool* doNotRemind) {
            confirmations << all;
            *doNotRemind = tickDoNotRemind;
            return confirmAnswer;
        };
        // The answer decides what happens to a row whose file is gone: 1 opens its folder through
        // revealFile, 2 takes the row out of the list.
        services.askMissingFile = [this](const QString&, const QString& note, const QRect&) {
            missingAsked << note;
            return missingAnswer;
        };
        list.setServices(services);
        list.view()->resize(900, 500);
    }

    // A worker may still be writing when a test body ends, so the tasks are waited for first. Then
    // the device loses its delegate, and work already queued is run while the list still exists to
    // receive it.
    void TearDown() override
    {
        for (const auto& task : list.taskManager()->tasks()) {
            TestWait::until([&] { return task->state() >= TransferTaskFinished; }, 30000);
        }
        if (device) {
            device->setDeviceDelegate(nullptr);
        }
        flushQueuedWork();
    }

    // Sets the connected status by hand, without a connection flow. A second call replaces device,
    // so hooks and written paths then belong to the newer one.
    std::shared_ptr<QVMobileDeviceItem> makeDevice(uint64_t platform)
    {
        const QString root = TestHome::path() + QStringLiteral("/list-phone");
        QDir().mkpath(root);
        device = std::make_shared<FolderDevice>(root, platform);
        device->setStatus(DeviceConnectionConnected);
        return std::make_shared<QVMobileDeviceItem>(device);
    }

    static std::shared_ptr<DownloadedItem> record(const QString& path)
    {
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        return item;
    }

    // The default content is one byte and not none, because a file of zero bytes ends a transfer
    // as empty instead of done.
    static QString file(const QString& name, const QByteArray& data = QByteArray("x"))
    {
        const QString path = TestHome::path() + QStringLiteral("/files/") + name;
        TestHome::writeFile(path, data);
        return path;
    }

    uint64_t statusOf(int row) const { return list.nodes().at(row)->downloadItem()->taskStatus(); }

    TransferManagerViewCtrl list;
    std::shared_ptr<FolderDevice> device;
    QList<std::shared_ptr<MediaPlayerItem>> played;
    MediaPlayerListDelegate* playList = nullptr;
    QStringList revealed;
    QList<bool> confirmations;
    int confirmAnswer = 1;
    bool tickDoNotRemind = false;
    QStringList missingAsked;
    int missingAnswer = 3;
};

} // namespace

TEST_F(TransferList, OneRowPerFileNewestFirstAndVanishedFilesSkipped)
{
    const auto phone = makeDevice(DevicePlatformAndroid);
    const QString a = file(QStringLiteral("a.mp4"));
    const QString b = file(QStringLiteral("b.mp4"));
    list.addTransferItem({record(a), record(TestHome::path() + QStringLiteral("/gone.mp4")), record(QString())}, phone);
    ASSERT_EQ(list.nodes().size(), 1);
    // The same file from an import, and a new one: one more row, on top.
    const QVariantList loaded{QVariant::fromValue(std::make_shared<IM_MediaItem>(a)),
                              QVariant::fromValue(std::make_shared<IM_MediaItem>(b))};
    list.importFileDidEnd(nullptr, loaded, {});
    ASSERT_EQ(list.nodes().size(), 2);
    EXPECT_EQ(list.nodes().at(0)->downloadItem()->filePath(), b);
    // The rows are the device's own and carry numbers of their own.
    EXPECT_EQ(phone->tranferArray()->items.size(), 2);
    EXPECT_NE(list.nodes().at(0)->downloadItem()->fileID(), list.nodes().at(1)->downloadItem()->fileID());
    EXPECT_TRUE(list.guideView()->isHidden());
}

TEST_F(TransferList, TransferAllDuringARunTakesOnlyFreeRowsAndTheNextTaskWaits)
{
    const auto phone = makeDevice(DevicePlatformAndroid);
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<int> writes{0};
    // Holds the first write open on the worker until go is set, so the second transferAll is sure
    // to meet a running task. The limit of 20 seconds frees the worker if no signal comes. The
    // hook refers to locals of this test, so no write may come after the body ends.
    device->setOnAdd([&](const QString&) {
        ++writes;
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(20), [&] { return go; });
    });
    list.addTransferItem({record(file(QStringLiteral("one.mp4"))), record(file(QStringLiteral("two.mp4")))}, phone);
    list.transferAll();
    ASSERT_TRUE(TestWait::until([&] { return writes.load() == 1; }));
    EXPECT_TRUE(list.hasTransferTask());
    // This row lands on top and is the only free one: two.mp4 already belongs to the held run,
    // although it has not been written yet.
    list.addTransferItem({record(file(QStringLiteral("three.mp4")))}, phone);
    list.transferAll();
    const auto tasks = list.taskManager()->tasks();
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks.at(0)->items().size(), 2);
    ASSERT_EQ(tasks.at(1)->items().size(), 1); // only the new row
    EXPECT_EQ(tasks.at(1)->items().first()->sourcePath(), list.nodes().at(0)->downloadItem()->filePath());
    EXPECT_EQ(tasks.at(1)->state(), uint64_t(TransferTaskReady)); // waits for the first
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(TestWait::until([&] { return tasks.at(1)->state() == TransferTaskFinished; }, 30000));
    // The rows are given their status apart from the task's state, so they are waited for as well.
    // 4 is what a row shows once its file has been written.
    ASSERT_TRUE(TestWait::until([&] { return statusOf(0) == 4 && statusOf(1) == 4 && statusOf(2) == 4; }));
    EXPECT_EQ(device->writtenPaths().size(), 3);
    EXPECT_FALSE(list.hasTransferTask());
    // A finished row is not sent again, nor a row whose file went.
    list.addTransferItem({record(file(QStringLiteral("four.mp4")))}, phone);
    // four.mp4 is row 0 and the other three rows are at 4, so with its file removed nothing is
    // left to send. transferAll still adds a task, one without items, and the row keeps status 0.
    QFile::remove(list.nodes().first()->downloadItem()->filePath());
    list.transferAll();
    EXPECT_EQ(list.taskManager()->tasks().last()->items().size(), 0);
    EXPECT_EQ(statusOf(0), 0u);
}

TEST_F(TransferList, MenuEnablingTable)
{
    const auto phone = makeDevice(DevicePlatformAndroid);
    list.addTransferItem({record(file(QStringLiteral("r2.mp4"))), record(file(QStringLiteral("r1.mp4"))),
                          record(file(QStringLiteral("r0.mp4")))},
                         phone);
    // Row 1 is waiting in a run.
    list.nodes().at(1)->downloadItem()->setTaskStatus(DownloadedItemTaskStatusWaiting);
    // Validates the entry against the selection of that moment. A title that is not found is
    // recorded as a failure, since the false returned could pass for an expected result.
    const auto enabled = [&](const char* title) {
        for (const auto& item : list.menu()->itemArray()) {
            if (item->title() == QLatin1String(title)) {
                return list.validateCMMenuItem(item.get());
            }
        }
        ADD_FAILURE() << title;
        return false;
    };
    struct Case {
        QList<int> selection;
        bool transfer, play, remove, removeAll, open;
    };
    // Rows 0 and 2 are free and row 1 waits. The waiting row can be removed when selected alone,
    // but not together with a free one, so {0, 1} gives false for Remove. Open File Location needs
    // exactly one row, while Play and Remove All stay on throughout.
    const Case cases[] = {
        {{0}, true, true, true, true, true},
        {{1}, false, true, true, true, true},
        {{0, 2}, true, true, true, true, false},
        {{0, 1}, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        // The false makes this selection replace the one before; extending it would turn the
        // second case into {0, 1}, where Remove is off.
        list.tableView()->selectRowIndexes(c.selection, false);
        SCOPED_TRACE(c.selection.size());
        EXPECT_EQ(enabled("Transfer"), c.transfer);
        EXPECT_EQ(enabled("Play"), c.play);
        EXPECT_EQ(enabled("Remove"), c.remove);
        EXPECT_EQ(enabled("Remove All"), c.removeAll);
        EXPECT_EQ(enabled("Open File Location"), c.open);
    }
    list.addTransferItem({}, makeDevice(DevicePlatformAndroid)); // another device: no rows
    EXPECT_FALSE(enabled("Remove All"));
    EXPECT_FALSE(enabled("Transfer"));
}

TEST_F(TransferList, RemoveAsksUnlessTheDoNotRemindKeySaysNo)
{
    const auto phone = makeDevice(DevicePlatformAndroid);
    list.addTransferItem({record(file(QStringLiteral("k1.mp4"))), record(file(QStringLiteral("k2.mp4"))),
                          record(file(QStringLiteral("k3.mp4")))},
                         phone);
    list.tableView()->selectRowIndexes({0}, false);
    confirmAnswer = 0;
    list.deleteItem();
    EXPECT_EQ(list.nodes().size(), 3); // cancelled
    confirmAnswer = 1;
    tickDoNotRemind = true;
    list.deleteItem();
    EXPECT_EQ(list.nodes().size(), 2);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kDoNotRemindDelete4Transfer));
    // Now without a question; the Delete key of this table does the same.
    list.tableView()->selectRowIndexes({0}, false);
    // The notification carries the table it came from, and the list acts only on its own. The
    // result is waited for because it need not be there when the post returns.
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification,
                                                         NotificationCenter::objectRef(list.tableView()));
    ASSERT_TRUE(TestWait::until([&] { return list.nodes().size() == 1; }));
    // Of the three removals tried so far, the cancelled one and the confirmed one asked, and the
    // last one did not.
    EXPECT_EQ(confirmations.size(), 2);
    // Another list's Delete key does nothing here, without a sound.
    list.tableView()->selectRowIndexes({0}, false);
    int other = 0;
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification, NotificationCenter::objectRef(&other));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.nodes().size(), 1);
    // Remove All has a key of its own.
    list.deleteAll();
    EXPECT_EQ(confirmations.last(), true);
    EXPECT_TRUE(list.nodes().isEmpty());
    EXPECT_FALSE(list.guideView()->isHidden());
}

TEST_F(TransferList, CancelIsOfferedOnAndroidRowsOnly)
{
    for (const uint64_t platform : {uint64_t(DevicePlatformAndroid), uint64_t(DevicePlatformIOS)}) {
        list.addTransferItem({record(file(QStringLiteral("c%1.mp4").arg(platform)))}, makeDevice(platform));
        DownloadedItemViewCtrl* row = list.rowFor(list.nodes().first());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->isTaskNeedCancle(), platform == DevicePlatformAndroid);
        EXPECT_EQ(list.isIOSDevice(), platform == DevicePlatformIOS);
    }
}

TEST_F(TransferList, PlayStepsThroughTheRowsWithTheSubtitlesBeside)
{
    // Mend: an empty list has nothing next and nothing to step to.
    EXPECT_FALSE(list.nextPlayItemEnabled());
    EXPECT_EQ(list.nextPlayItem(), nullptr);
    EXPECT_EQ(list.previousItem(), nullptr);

    const auto phone = makeDevice(DevicePlatformAndroid);
    // Subtitles are matched by the clip's base name in the same folder, with or without a language
    // part. clip.srt and clip.EN.SSA match, so an upper case extension is no obstacle;
    // Clip.en.ass, with its capital C, and other.srt are left out. The expected list is in
    // character order, E before s.
    const QString clip = file(QStringLiteral("clip.mp4"));
    file(QStringLiteral("clip.srt"));
    file(QStringLiteral("Clip.en.ass"));
    file(QStringLiteral("clip.EN.SSA"));
    file(QStringLiteral("other.srt"));
    const QString second = file(QStringLiteral("second.mp4"));
    const QString third = file(QStringLiteral("third.mp4"));
    list.addTransferItem({record(third), record(second), record(clip)}, phone); // clip on top
    list.playWillStart(list.nodes().first());
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(playList, &list);
    EXPECT_EQ(played.first()->filePath(), clip);
    const QString folder = QFileInfo(clip).path() + QLatin1Char('/');
    EXPECT_EQ(played.first()->exSubtitles(), (QStringList{folder + "clip.EN.SSA", folder + "clip.srt"}));
    EXPECT_TRUE(list.nextPlayItemEnabled());
    // Previous from the first row gives the last.
    EXPECT_EQ(list.previousItem()->filePath(), third);
    // Stepping wraps but the enabled flag does not. Row 2 is current now and nothing follows it,
    // so the flag is false, while nextPlayItem still goes round to row 0.
    EXPECT_FALSE(list.nextPlayItemEnabled());
    EXPECT_EQ(list.nextPlayItem()->filePath(), clip);

    // A vanished file is offered for locating or removal, never played.
    QFile::remove(second);
    // Answer 1 opens the folder that held the file and leaves the row in place. Answer 2 takes the
    // row out, which brings three rows down to two.
    missingAnswer = 1;
    list.playWillStart(list.nodes().at(1));
    EXPECT_EQ(played.size(), 1);
    EXPECT_EQ(revealed, QStringList{QFileInfo(second).path()});
    missingAnswer = 2;
    list.playWillStart(list.nodes().at(1));
    EXPECT_EQ(missingAsked.size(), 2);
    EXPECT_EQ(list.nodes().size(), 2);
    EXPECT_EQ(list.findDownloadNodeWithPath(second), nullptr);
}
