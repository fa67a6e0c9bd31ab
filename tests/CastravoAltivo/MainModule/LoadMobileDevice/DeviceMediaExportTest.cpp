// The "Adding Files" window: the bar's arithmetic, the failure report and its usage labels, and
// whole runs over a folder phone (failures, Cancel, nothing selected).
#include "CastravoAltivo/MainModule/LoadMobileDevice/DeviceMediaTestSupport.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/LoadMobileDevice/DeviceMediaAddCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "support/ModalWait.h"
#include "support/StandinAdb.h"

#include <QLabel>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

// Passed to runModal as the parent rectangle. The tests here check texts, values and results, not
// where the window lands.
const QRect kParent(0, 0, 1200, 800);

// Builds an entry with the name key alone. That is enough for the report text, which is given no
// path here, while the usage labels need entries that also point at a file.
QVariantMap failed(const QString& name)
{
    return {{kLoaderFailNameKey, name}};
}

// Keeps one list per finish call, so the outer size counts the calls and the inner size the items.
// This tells an empty result (one call, empty list) from a cancelled run (no call).
class Receiver : public DeviceMediaAddCtrl::Delegate {
public:
    // The items are read inside the callback and stored by value, so the checks after runModal do
    // not depend on the window's later state.
    void deviceMediaDidExportFinish(DeviceMediaAddCtrl* window) override { results << window->getNeedAddItem(); }
    QList<QList<std::shared_ptr<IM_MediaItem>>> results;
};

class DeviceMediaExport : public ::testing::Test, public DeviceMediaRig {
protected:
    // A connected phone whose first `selected` videos are ticked.
    std::shared_ptr<QVMobileDeviceItem> phoneWith(const QString& serial, int videos, int selected)
    {
        // connected() loads the phone's contents synchronously, so the nodes exist before they are
        // ticked.
        const auto item = connected(phone(serial, videos));
        const auto nodes = item->cameraVideoNode()->mediaItems();
        // Each node is set explicitly, so `selected` of 0 unticks the whole list whatever state
        // loading left, and a number above the count ticks them all.
        for (int i = 0; i < nodes.size(); ++i) {
            nodes.at(i)->setIsSelected(i < selected);
        }
        return item;
    }
};

} // namespace

// The arguments are the file's start, its share and a percentage of that share: start + share *
// percent / 100. The last two checks use a tolerance because 0.6 + 0.3 is not exactly 0.9 in
// doubles.
TEST(DeviceMediaExportRules, TheBarSharesNinetyPercentAmongTheFiles)
{
    // One file: 0 to 0.9 over its copy.
    EXPECT_DOUBLE_EQ(DeviceMediaAddCtrl::progressValue(0, 0.9, 0), 0);
    EXPECT_DOUBLE_EQ(DeviceMediaAddCtrl::progressValue(0, 0.9, 50), 0.45);
    EXPECT_DOUBLE_EQ(DeviceMediaAddCtrl::progressValue(0, 0.9, 100), 0.9);
    // The third of three starts at 0.6; the wait's 90 + r applies to the last share.
    EXPECT_NEAR(DeviceMediaAddCtrl::progressValue(0.6, 0.3, 100), 0.9, 1e-12);
    // At 91 % the wait gives 0.6 + 0.273 = 0.873, so the bar moves on inside the file's own share.
    EXPECT_NEAR(DeviceMediaAddCtrl::progressValue(0.6, 0.3, 91), 0.6 + 0.3 * 0.91, 1e-12);
}

// The texts are compared whole, line breaks included, because the layout changes with the count:
// one, two, exactly three, and more than three entries.
TEST(DeviceMediaExportRules, FailureReportWords)
{
    const QString head2 = QStringLiteral("Loading completed. 2 files failed to load! The failed files are:\r\n");
    // "/a/one.mp4" is shown as "one.mp4", so the folder is cut off. Two names are joined by one
    // break with none after the last.
    EXPECT_EQ(DeviceMediaAddCtrl::failureReportText({failed(QStringLiteral("/a/one.mp4")),
                                                     failed(QStringLiteral("two.mov"))}),
              head2 + QStringLiteral("one.mp4\r\ntwo.mov"));
    EXPECT_EQ(DeviceMediaAddCtrl::failureReportText({failed(QStringLiteral("one.mp4"))}),
              QStringLiteral("Loading completed. 1 file failed to load! The failed file is:\r\none.mp4"));
    // Three or more: three names and the dots line; an entry without "name" uses "FileNameID".
    const QVariantList three{failed(QStringLiteral("a.mp4")), QVariantMap{{"FileNameID", "/DCIM/b.mp4"}},
                             failed(QStringLiteral("c.mp4"))};
    // With exactly three entries each name has its own break and the dots follow directly,
    // although no name was left out.
    EXPECT_EQ(DeviceMediaAddCtrl::failureReportText(three),
              QStringLiteral("Loading completed. 3 files failed to load! The failed files are:\r\n"
                             "a.mp4\r\nb.mp4\r\nc.mp4\r\n......\r\n"));
    QVariantList five = three;
    five << failed(QStringLiteral("d.mp4")) << failed(QStringLiteral("e.mp4"));
    // The heading counts all five, but d.mp4 and e.mp4 are not named. Here an empty line stands
    // before the dots, unlike the text for three.
    EXPECT_EQ(DeviceMediaAddCtrl::failureReportText(five),
              QStringLiteral("Loading completed. 5 files failed to load! The failed files are:\r\n"
                             "a.mp4\r\nb.mp4\r\nc.mp4\r\n\r\n......\r\n"));
}

// A label is built from the load type, V or A for the kind, the lower-case extension, the size
// bucket and F. Four entries go in and three labels come out, in the same order.
TEST(DeviceMediaExportRules, UsageLabelsBySizeBucketAndKind)
{
    const QString folder = TestHome::path() + QStringLiteral("/buckets");
    QDir().mkpath(folder);
    // Makes a file of the given size with resize, without writing its content. The returned map
    // holds no size, so the bucket must come from the file at the path.
    const auto sized = [&](const QString& name, int64_t bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));
        return QVariantMap{{kLoaderFailNameKey, name}, {kLoaderFailPathKey, file.fileName()}};
    };
    // The first size is exactly 10 MiB (10485760 bytes) and the second 512 KiB above it, so the
    // pair tests the edge between two buckets. The upper-case MP4 also has to come out as mp4.
    const QVariantList failures{sized(QStringLiteral("ten.mp4"), 10 * 1024 * 1024),
                                sized(QStringLiteral("more.MP4"), 10 * 1024 * 1024 + 512 * 1024),
                                sized(QStringLiteral("song.mp3"), 1024),
                                // A copy that left no file has no name and no event.
                                QVariantMap{{"FileNameID", "/DCIM/gone.mp4"}}};
    // The third argument lists the audio extensions, which makes song.mp3 an A. Exactly 10 MiB
    // gets the bucket "0", neither "0-10M" nor "10-50M".
    EXPECT_EQ(DeviceMediaAddCtrl::usageLabels(QStringLiteral("Device"), failures, {QStringLiteral("mp3")}),
              (QStringList{QStringLiteral("Device_V_mp4_0_F"), QStringLiteral("Device_V_mp4_10-50M_F"),
                           QStringLiteral("Device_A_mp3_0-10M_F")}));
}

// The plain successful run: one ticked video is copied, loaded and passed to the delegate, and the
// modal run ends without a click on the button.
TEST_F(DeviceMediaExport, OneVideoIsCopiedLoadedAndHandedOver)
{
    const auto item = phoneWith(QStringLiteral("X1"), 1, 1);
    DeviceMediaAddCtrl exporter;
    Receiver receiver;
    exporter.setDelegate(&receiver);
    exporter.setStrLoadType(QStringLiteral("Device"));
    QList<double> bar;
    QString title;
    exporter.onProgress = [&](double value) {
        bar << value;
        if (title.isEmpty()) {
            title = exporter.titleLabel()->text();
        }
    };
    // runModal blocks until the run is over. It returns 1 for a finished run and 0 after Cancel,
    // so the delegate's results can be read straight after it.
    EXPECT_EQ(exporter.runModal(item, kParent), 1);
    ASSERT_EQ(receiver.results.size(), 1);
    ASSERT_EQ(receiver.results.first().size(), 1);
    EXPECT_TRUE(receiver.results.first().first()->mediaPath().endsWith(QStringLiteral("clip0.mp4")));
    EXPECT_EQ(exporter.titleLabel()->text(), QStringLiteral("Adding Files(1/1): clip0.mp4"));
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_DOUBLE_EQ(bar.last(), 1.0) << "the end fills the bar";
    // Each reported value is checked, not just the last, so an overshoot during copying or loading
    // is caught as well.
    for (double value : bar) {
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
    // The caption is OK once the run is done, while during the copy it is Cancel.
    EXPECT_EQ(exporter.button()->text(), QStringLiteral("OK"));
}

// Runs the copy through adb with a delayed pull and checks that the bar advances by itself in the
// meantime, tick by tick, within the part of the share kept for copying.
TEST_F(DeviceMediaExport, AnAndroidCopyCreepsUpItsShareWhileAdbRuns)
{
    StandinAdb adb;
    const QString serial = QStringLiteral("XA1");
    const QString root = adb.phoneRoot(serial);
    QDir().mkpath(root + QStringLiteral("/storage/emulated/0/DCIM"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio(), root + QStringLiteral("/storage/emulated/0/DCIM/v.mp4")));
    // The delay has to last for at least five progress ticks, or the count check below fails.
    adb.setAnswer(serial, QStringLiteral("pull_delay"), "0.8");
    auto device = std::make_shared<FolderDevice>(root, DevicePlatformAndroid, serial);
    // The device is not made by phone(), so it is added to `made` by hand. The rig's destructor
    // clears the delegates of the devices in that list only.
    made << device;
    const auto item = connected(device);
    ASSERT_EQ(item->cameraVideoNode()->mediaItems().size(), 1);
    item->cameraVideoNode()->mediaItems().first()->setIsSelected(true);
    DeviceMediaAddCtrl exporter;
    Receiver receiver;
    exporter.setDelegate(&receiver);
    QList<double> copying;
    exporter.onProgress = [&](double value) {
        // The wait for the load shows 90 % and more of the file's share.
        if (exporter.isWorking() && value < 0.9 * 0.905) {
            copying << value;
        }
    };
    EXPECT_EQ(exporter.runModal(item, kParent), 1);
    ASSERT_EQ(receiver.results.size(), 1);
    EXPECT_EQ(receiver.results.first().size(), 1);
    // One file percent a tick (0.009 of the bar), from the first tick on, never past 0.9.
    ASSERT_GE(copying.size(), 5);
    // The first tick is 1 % of 0.9, which is 0.009.
    EXPECT_NEAR(copying.first(), 0.009, 1e-9);
    // Strictly rising: a repeated value would fail as much as a falling one.
    for (int i = 1; i < copying.size(); ++i) {
        EXPECT_GT(copying.at(i), copying.at(i - 1));
    }
    // The copy's ceiling is 90 % of the file's share, so 0.81 of the whole bar; the tolerance
    // covers rounding.
    EXPECT_LE(copying.last(), 0.9 * 0.9 + 1e-9);
}

// Mixes two kinds of failure in one run: files that are copied but cannot be loaded, and one that
// cannot be copied. Both belong in the report, yet only the first kind sends a usage event.
TEST_F(DeviceMediaExport, FailuresAreReportedAndWhatLoadedGoesOverAfterOK)
{
    // Five selected: two are not videos, one vanished from the phone before its copy.
    const auto device = phone(QStringLiteral("XF"), 3);
    // The .mp4 names get these files listed as videos though their bytes are not video. They must
    // be written before connected(), which reads the folder.
    TestHome::writeFile(device->root() + QStringLiteral("/DCIM/100APPLE/junk1.mp4"), QByteArray(2048, 'j'));
    TestHome::writeFile(device->root() + QStringLiteral("/DCIM/100APPLE/junk2.mp4"), QByteArray(2048, 'k'));
    const auto item = connected(device);
    for (const auto& node : item->cameraVideoNode()->mediaItems()) {
        node->setIsSelected(true);
    }
    ASSERT_EQ(item->cameraVideoNode()->mediaItems().size(), 5);
    // Removed after the listing, so its node is still selected and the copy has nothing to read.
    // Removed earlier, it would not have been listed at all.
    QFile::remove(device->root() + QStringLiteral("/DCIM/100APPLE/clip2.mp4"));

    DeviceMediaAddCtrl exporter;
    Receiver receiver;
    exporter.setDelegate(&receiver);
    exporter.setStrLoadType(QStringLiteral("Device"));
    QStringList events;
    exporter.setCollect([&](const QString& category, const QString& action, const QString& label) {
        events << category + QLatin1Char('/') + action + QLatin1Char('/') + label;
    });
    QString report;
    // The handler is registered before runModal because that call blocks; the handler then runs
    // within the modal run.
    ModalWait::whenShown<ModalRunDialog>(
        [&](ModalRunDialog&) {
            EXPECT_TRUE(TestWait::until([&] { return exporter.failureLabel()->isVisible(); }, 60000));
            report = exporter.failureLabel()->text();
            EXPECT_TRUE(receiver.results.isEmpty()) << "the report waits for OK";
            EXPECT_TRUE(exporter.progressBar()->isHidden());
            // With failures the window stays open for the user, so this click is what lets
            // runModal return and the results go over.
            QTest::mouseClick(exporter.button(), Qt::LeftButton);
        },
        60000);
    EXPECT_EQ(exporter.runModal(item, kParent), 1);
    EXPECT_TRUE(report.startsWith(
        QStringLiteral("Loading completed. 3 files failed to load! The failed files are:\r\n")))
        << qPrintable(report);
    EXPECT_TRUE(report.contains(QStringLiteral("junk1.mp4")));
    EXPECT_TRUE(report.contains(QStringLiteral("junk2.mp4")));
    EXPECT_TRUE(report.contains(QStringLiteral("clip2.mp4"))) << "the file that was not copied is named too";
    EXPECT_TRUE(report.endsWith(QStringLiteral("......\r\n")));
    // Usage events for the loader's failures only.
    EXPECT_EQ(events, (QStringList{QStringLiteral("Convert/LoadTypeState/Device_V_mp4_0-10M_F"),
                                   QStringLiteral("Convert/LoadTypeState/Device_V_mp4_0-10M_F")}));
    ASSERT_EQ(receiver.results.size(), 1);
    // clip0 and clip1 are left: failures do not hold back what did load.
    EXPECT_EQ(receiver.results.first().size(), 2);
}

// Holds the first copy inside the phone's read hook, cancels, and then lets it go, so that the
// test decides the timing instead of racing the copy.
TEST_F(DeviceMediaExport, CancelStopsBeforeTheNextFileAndHandsOverNothing)
{
    const auto device = phone(QStringLiteral("XC"), 3);
    const auto item = connected(device);
    for (const auto& node : item->cameraVideoNode()->mediaItems()) {
        node->setIsSelected(true);
    }
    // `entered` tells the test that a read has begun and `release` keeps that read waiting until
    // the test allows it.
    QSemaphore entered;
    QSemaphore release;
    // Atomic because the hook runs off the test's thread: it blocks while the window still takes
    // clicks.
    std::atomic<int> reads{0};
    device->setBeforeRead([&](const QString&) {
        ++reads;
        entered.release();
        release.acquire();
    });
    DeviceMediaAddCtrl exporter;
    Receiver receiver;
    exporter.setDelegate(&receiver);
    ModalWait::whenShown<ModalRunDialog>(
        [&](ModalRunDialog&) {
            // Looks at the count instead of acquiring, since a blocking acquire here would stop
            // the event loop the window needs.
            EXPECT_TRUE(TestWait::until([&] { return entered.available() > 0; }, 30000));
            EXPECT_EQ(exporter.button()->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(exporter.button(), Qt::LeftButton);
        },
        30000);
    // The read is still held when this returns, so Cancel does not wait for the copy under way.
    EXPECT_EQ(exporter.runModal(item, kParent), 0);
    // The copy under way ends; no other starts.
    release.release(10);
    // Ten permits are more than three files need, so a further copy would run and be counted
    // instead of hanging. Queued work is flushed first so that a late finish call would show in
    // the results.
    flushQueuedWork();
    EXPECT_EQ(reads.load(), 1);
    EXPECT_TRUE(receiver.results.isEmpty());
    // The hook refers to locals of this test, while the rig keeps the device longer than they
    // live, so it is taken off here.
    device->setBeforeRead({});
}

// An empty selection counts as finished, not cancelled: the return value is 1 and the delegate is
// called once with an empty list.
TEST_F(DeviceMediaExport, NothingSelectedEndsAtOnceWithAnEmptyResult)
{
    const auto item = phoneWith(QStringLiteral("X0"), 2, 0);
    DeviceMediaAddCtrl exporter;
    Receiver receiver;
    exporter.setDelegate(&receiver);
    EXPECT_EQ(exporter.runModal(item, kParent), 1);
    ASSERT_EQ(receiver.results.size(), 1);
    EXPECT_TRUE(receiver.results.first().isEmpty());
    // Sharing 0.9 among zero files would divide by zero, so the bar's value is checked to be
    // finite.
    EXPECT_TRUE(std::isfinite(exporter.progressBar()->progress()));
    EXPECT_TRUE(exporter.loadFailedFiles().isEmpty());
}
