/*
 * Feeds camcorder folders and fake disks to a CameraDeviceManager and follows each camera from
 * waiting through loading to loaded, cancelled or gone. Clips are made with ffmpeg and copied into
 * AVCHD folder trees, and the real shared MediaLoadQueue loads them. The manager reports to two
 * recorders: ShowInfo logs the start, show and cancel of loads, while Listener logs cameras added
 * and deleted and counts thumbnails. Results arrive later than the calls that cause them, so tests
 * wait for a log or a count before they check it. Because the queue is shared, loads have to end
 * before a test's cameras are destroyed.
 */
#include "DataModule/CameraDevice/CameraDataSource.h"
#include "DataModule/CameraDevice/CameraDeviceManager.h"
#include "DataModule/CameraDevice/CameraDeviceManagerDelegate.h"
#include "DataModule/CameraDevice/CameraDeviceShowInfoDelegate.h"
#include "DataModule/CameraDevice/cameraMediaItem+MediaNode.h"
#include "FakeDiskSource.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewController.h"
#include "MainModule/LoadCamDevice/MTVideoBrowserWindowController.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaLoader.h"

#include "../../MainModule/LoadMedia/LoadMediaTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An upper bound for waits on real loads, in milliseconds (two minutes). A wait ends as soon as
// its condition holds, so the size costs time only on failure.
constexpr int kLoadTimeoutMs = 120000;

// A short MPEG transport stream clip as a camcorder writes it.
QString mtsClip()
{
    return MediaFixtures::madeWithFfmpeg(QStringLiteral("camcorder-clip.mts"),
                                         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
                                          QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-f"),
                                          QStringLiteral("mpegts")});
}

// Half a second with one key frame: the seek for a thumbnail lands past it.
QString singleKeyFrameClip()
{
    // Half a second at 25 frames a second is about 12 frames, far below the key frame interval of
    // 1000, so only the first frame is a key frame. With B-frames set to 0, the remaining frames
    // depend only on earlier ones.
    return MediaFixtures::madeWithFfmpeg(QStringLiteral("camcorder-one-key-frame.mts"),
                                         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc=size=160x120:rate=25:duration=0.5"),
                                          QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-g"),
                                          QStringLiteral("1000"), QStringLiteral("-bf"), QStringLiteral("0"),
                                          QStringLiteral("-f"), QStringLiteral("mpegts")});
}

// A camcorder volume: PRIVATE/AVCHD/BDMV/STREAM with `clips` copies of the clip (or junk).
QString camcorderVolume(const QString& name, int clips, bool junk = false)
{
    const QString volume = freshFolder(name);
    const QString stream = volume + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM");
    QDir().mkpath(stream);
    for (int i = 0; i < clips; ++i) {
        // The number is padded to five digits, so clip 0 becomes 00000.MTS and clip 1 becomes
        // 00001.MTS.
        const QString path = stream + QStringLiteral("/%1.MTS").arg(i, 5, 10, QLatin1Char('0'));
        if (junk) {
            // Junk keeps the name and extension of a clip, so the search finds it and only the
            // load fails.
            touch(path, "not a video");
        } else {
            EXPECT_TRUE(QFile::copy(mtsClip(), path));
        }
    }
    return volume;
}

// Logs in call order. The serial number in an entry is the volume path for a disk and the folder
// path for a folder handed in directly.
class ShowInfo : public CameraDeviceShowInfoDelegate {
public:
    QStringList log;
    void notifyStartCameraLoader() override { log << QStringLiteral("start"); }
    void notifyShowCameraInfomation(const std::shared_ptr<cameraMediaItem>& camera) override
    {
        log << QStringLiteral("show ") + camera->serialNumberID();
    }
    void notifyCancelCameraLoader() override { log << QStringLiteral("cancel"); }
};

class Listener : public CameraDeviceManagerDelegate {
public:
    // Holds adds and deletes only; thumbnails are merely counted, since the moment they arrive
    // would make the log's order unpredictable.
    QStringList log;
    int thumbnails = 0;
    std::function<void()> onAdd;
    void notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& camera) override
    {
        log << QStringLiteral("add ") + camera->serialNumberID();
        // Runs inside the notification, after the entry is logged, so a test can look at the
        // manager's state at the very moment of the announcement.
        if (onAdd) {
            onAdd();
        }
    }
    void notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& camera) override
    {
        log << QStringLiteral("delete ") + camera->serialNumberID();
    }
    void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>&, const std::shared_ptr<IM_MediaItem>&) override
    {
        ++thumbnails;
    }
};

// Owns the manager under test and its recorders. The tests act through source, a plain pointer to
// the fake disk source that the manager's factory hands over; it must not be used once the manager
// is gone.
struct ManagerFixture : ::testing::Test {
    FakeDiskSource* source = nullptr;
    std::unique_ptr<CameraDeviceManager> manager;
    ShowInfo showInfo;
    Listener listener;

    void SetUp() override
    {
        // Checks the clip first: without a working ffmpeg the setup fails here and the test body
        // doesn't run.
        ASSERT_FALSE(mtsClip().isEmpty());
        manager = std::make_unique<CameraDeviceManager>(
            [this] {
                auto fake = std::make_unique<FakeDiskSource>();
                source = fake.get();
                return fake;
            },
            MediaLoadQueue::share());
        manager->setShowInfoDelegate(&showInfo);
        manager->addDelegate(&listener);
        // Registered a second time on purpose. The logs expected in the tests hold one entry for
        // each event, so a doubled registration would make them fail.
        manager->addDelegate(&listener);
    }
    void TearDown() override
    {
        // Let loads end before the cameras go.
        TestWait::until([this] { return !anyLoading(); }, kLoadTimeoutMs);
        // The delegates are taken off before the manager is destroyed, so its destruction can't
        // report to them.
        manager->deleteDelegate(&listener);
        manager->setShowInfoDelegate(nullptr);
        manager.reset();
    }
    // Loading covers the camera whose request still waits in the queue as well as the one being
    // read. A camera still waiting for its turn is not counted.
    bool anyLoading() const
    {
        for (int32_t i = 0; i < manager->cameraMediaItemCount(); ++i) {
            if (manager->cameraMediaItemAtIndex(i)->loadstart() == cameraMediaItem::Loading) {
                return true;
            }
        }
        return false;
    }
    // Keeps the shared loader busy with a long run of its own, so cameras stay queued in state 2
    // until the returned owner goes.
    struct LoaderHold {
        std::unique_ptr<QObject> owner;
        ~LoaderHold()
        {
            if (!owner) {
                return;
            }
            // The owner goes first so that the request no longer has anyone to serve, and then the
            // running load is cancelled. Waiting for the loader to leave state 1 keeps the next
            // request from meeting a load that is still ending.
            owner.reset();
            QVMediaLoader& loader = MediaLoadQueue::share().loader();
            // Needed besides dropping the owner: the loader may already be deep in the 40 files
            // and would otherwise go on with them.
            loader.cancelLoads();
            TestWait::until([&] { return loader.mediaLoadState() != 1; }, kLoadTimeoutMs);
        }
    };
    std::unique_ptr<LoaderHold> holdLoader()
    {
        auto hold = std::make_unique<LoaderHold>();
        hold->owner = std::make_unique<QObject>();
        QObject* owner = hold->owner.get();
        MediaLoadQueue::Request request;
        // Forty one-second clips make a load long enough to outlast the steps a test takes while
        // it holds the loader.
        for (int i = 0; i < 40; ++i) {
            request.files << mtsClip();
        }
        // The owner is given both as a pointer and as a flag, so a request whose owner has died
        // can be told from one that never had any.
        request.owner = owner;
        request.hasOwner = true;
        MediaLoadQueue::share().enqueue(std::move(request));
        return hold;
    }
    std::shared_ptr<cameraMediaItem> camera(int32_t index) const { return manager->cameraMediaItemAtIndex(index); }
    // Waits until the log is long enough, then compares it exactly. A wrong order or an extra
    // entry fails at once instead of running into the timeout; entries that come after the return
    // are not seen.
    bool waitForLog(const QStringList& expected)
    {
        return TestWait::until([&] { return listener.log.size() >= expected.size(); }, kLoadTimeoutMs) &&
               listener.log == expected;
    }
};

} // namespace

// Handed to the loader sheet, an AVCHD folder loads into a camera whose clips come with
// thumbnails, and is announced once.
TEST_F(ManagerFixture, AFolderFromTheLoaderSheetLoadsIntoACamera)
{
    const QString volume = camcorderVolume(QStringLiteral("SheetCam"), 2);
    const QString folder = volume + QStringLiteral("/PRIVATE/AVCHD");
    // The handler is static and shared by all sheets, so it is set only for this run and cleared
    // again before the manager can go away.
    MediaLoaderCtr::setAVCHDHandler(manager.get());
    {
        QWidget parent;
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        sheet.runSheetForWindow(&parent, 0, QStringList{folder});
        // The sheet ends when it has handed the folder over; the camera's own load is waited for
        // separately, through the log.
        ASSERT_TRUE(delegate.waitForEnd());
    }
    MediaLoaderCtr::setAVCHDHandler(nullptr);
    ASSERT_TRUE(waitForLog({QStringLiteral("add ") + folder}));
    EXPECT_EQ(showInfo.log, (QStringList{QStringLiteral("start"), QStringLiteral("show ") + folder}));
    ASSERT_EQ(manager->cameraMediaItemCount(), 1);
    const auto cam = camera(0);
    EXPECT_EQ(cam->loadstart(), cameraMediaItem::Loaded);
    ASSERT_EQ(cam->videoItemCount(), 2);
    EXPECT_TRUE(cam->videoItemAtIndex(0)->mediaPath().endsWith(QStringLiteral("00000.MTS")));
    // Two clips have indexes 0 and 1; an index past the end gives an empty pointer, not a failure.
    EXPECT_FALSE(cam->videoItemAtIndex(2));
    // The camera is announced as loaded before its pictures need to be there, so they are waited
    // for on their own.
    ASSERT_TRUE(TestWait::until(
        [&] { return !cam->videoItemAtIndex(0)->image().isNull() && !cam->videoItemAtIndex(1)->image().isNull(); },
        kLoadTimeoutMs));
    // The clip is 160 by 120, so the picture's size is the thumbnail's own and not that of the
    // video.
    EXPECT_EQ(cam->videoItemAtIndex(0)->image().size(), QSize(240, 135));
    EXPECT_EQ(cameraMediaItemMediaNode::displayname(*cam), QStringLiteral("AVCHD"));
    const auto nodes = cameraMediaItemMediaNode::mediaNodeArray(*cam);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0]->title(), QStringLiteral("00000"));
    EXPECT_GT(nodes[0]->size(), 0);
    // The clip runs one second; the loose bound leaves room for how a transport stream's length is
    // measured.
    EXPECT_GT(nodes[0]->duration(), 0.5);
    EXPECT_TRUE(nodes[0]->dateModify().isValid());

    // Handed in again, the loaded camera is announced again without a new load.
    manager->addAVCHDFolder(folder);
    // The whole log is compared, so it has to hold the old entry and the new one.
    ASSERT_TRUE(waitForLog({QStringLiteral("add ") + folder, QStringLiteral("add ") + folder}));
    EXPECT_EQ(manager->cameraMediaItemCount(), 1);
    // Compares the pointers: the camera must be the same object, not a new one with equal
    // contents.
    EXPECT_EQ(camera(0), cam);
}

TEST_F(ManagerFixture, ClipsComeInRecordingOrderAndShortClipsHaveThumbnails)
{
    // The clips were recorded in the order 00001, 00002, 00000 (their files' times, as clips
    // without a creation time of their own tell it); each has one key frame only.
    const QString volume = freshFolder(QStringLiteral("OrderCam"));
    const QString stream = volume + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM");
    ASSERT_TRUE(QDir().mkpath(stream));
    const QDateTime now = QDateTime::currentDateTime();
    // Indexed by clip number: 00000 is from now, 00001 from two hours ago and 00002 from one hour
    // ago. Oldest first this gives 1, 2, 0, an order that sorting by name can't produce.
    const int hoursAgo[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const QString path = stream + QStringLiteral("/%1.MTS").arg(i, 5, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(singleKeyFrameClip(), path));
        QFile clip(path);
        // setFileTime works only on an open file, so the clip is opened although nothing is
        // written to it.
        ASSERT_TRUE(clip.open(QIODevice::ReadWrite));
        // For clip 1 this is -3600 * 2, or 7200 seconds before now. It comes after the copy, which
        // would otherwise leave its own time on the file.
        ASSERT_TRUE(clip.setFileTime(now.addSecs(-3600 * hoursAgo[i]), QFileDevice::FileModificationTime));
    }
    const QString folder = volume + QStringLiteral("/PRIVATE/AVCHD");
    manager->addAVCHDFolder(folder);
    ASSERT_TRUE(waitForLog({QStringLiteral("add ") + folder}));
    const auto cam = camera(0);
    ASSERT_EQ(cam->videoItemCount(), 3);
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        order << QFileInfo(cam->videoItemAtIndex(i)->mediaPath()).fileName();
    }
    // Sorting by file name would give 00000 first, so this order can only come from the times.
    EXPECT_EQ(order, (QStringList{"00001.MTS", "00002.MTS", "00000.MTS"}));
    EXPECT_TRUE(TestWait::until(
        [&] {
            for (int i = 0; i < 3; ++i) {
                if (cam->videoItemAtIndex(i)->image().isNull()) {
                    return false;
                }
            }
            return true;
        },
        kLoadTimeoutMs))
        << "a clip of one key frame still has its picture";
}

TEST_F(ManagerFixture, TheClipBrowserFollowsTheCamerasAndLeavesThemWorking)
{
    const QString first = camcorderVolume(QStringLiteral("BrowseOne"), 2) + QStringLiteral("/PRIVATE/AVCHD");
    manager->addAVCHDFolder(first);
    ASSERT_TRUE(waitForLog({QStringLiteral("add ") + first}));
    auto browser = std::make_unique<MTVideoBrowserWindowController>(*manager);
    browser->window();
    ASSERT_EQ(browser->selectedItem(), camera(0));
    // Both clips of the camera are selected without any action by the user.
    EXPECT_EQ(browser->mediaBrowserViewController()->getSelectedItems().size(), 2);

    // A camera that loads while the browser is open is shown.
    const QString second = camcorderVolume(QStringLiteral("BrowseTwo"), 1) + QStringLiteral("/PRIVATE/AVCHD");
    manager->addAVCHDFolder(second);
    ASSERT_TRUE(waitForLog({QStringLiteral("add ") + first, QStringLiteral("add ") + second}));
    ASSERT_EQ(manager->cameraMediaItemCount(), 2);
    // The selection moves on to the newly loaded camera, while the first one stays in the list.
    EXPECT_EQ(browser->selectedItem()->serialNumberID(), second);
    EXPECT_EQ(browser->cameraList().size(), 2);

    // Gone, the browser leaves every camera reporting to the data source, and the queue serves
    // the next camera.
    browser.reset();
    EXPECT_EQ(camera(0)->delegate(), &manager->cameraDataSource());
    EXPECT_EQ(camera(1)->delegate(), &manager->cameraDataSource());
    const QString third = camcorderVolume(QStringLiteral("BrowseThree"), 1) + QStringLiteral("/PRIVATE/AVCHD");
    manager->addAVCHDFolder(third);
    ASSERT_TRUE(
        waitForLog({QStringLiteral("add ") + first, QStringLiteral("add ") + second, QStringLiteral("add ") + third}));
}

TEST_F(ManagerFixture, CamerasLoadOneAtATimeInOrder)
{
    const QString first = camcorderVolume(QStringLiteral("CamOne"), 2);
    const QString second = camcorderVolume(QStringLiteral("CamTwo"), 1);
    const QString broken = camcorderVolume(QStringLiteral("CamBroken"), 2, true);
    // The states of the three cameras at each announcement.
    QStringList states;
    // Writes one digit for each camera, in list order, whenever a camera is announced. In these
    // strings 1 is waiting, 2 is loading and 3 is loaded.
    listener.onAdd = [&] {
        QString line;
        for (int32_t i = 0; i < manager->cameraMediaItemCount(); ++i) {
            line += QString::number(camera(i)->loadstart());
        }
        states << line;
    };
    source->appear(fakeDisk(QStringLiteral("sdb1"), first));
    source->appear(fakeDisk(QStringLiteral("sdc1"), second));
    source->appear(fakeDisk(QStringLiteral("sdd1"), broken));
    ASSERT_TRUE(
        waitForLog({QStringLiteral("add ") + first, QStringLiteral("add ") + second, QStringLiteral("add ") + broken}));
    // Each next camera starts just before the one before it is announced; one loads at a time.
    EXPECT_EQ(states, (QStringList{QStringLiteral("321"), QStringLiteral("332"), QStringLiteral("333")}));
    // The hook refers to a local of this test, so it is dropped before later announcements, or the
    // waits in TearDown, could call it after the body has ended.
    listener.onAdd = nullptr;
    EXPECT_EQ(camera(0)->videoItemCount(), 2);
    EXPECT_EQ(camera(1)->videoItemCount(), 1);
    // Clips that all fail still end their camera, with none.
    EXPECT_EQ(camera(2)->loadstart(), cameraMediaItem::Loaded);
    EXPECT_EQ(camera(2)->videoItemCount(), 0);

    // Reported again while loaded (here under a second device name), the camera is announced
    // again, not doubled.
    source->appear(fakeDisk(QStringLiteral("sde1"), second));
    ASSERT_TRUE(TestWait::until([&] { return listener.log.size() == 4; }));
    // The camera is recognised by its volume path, which is the same under sde1 as it was under
    // sdc1.
    EXPECT_EQ(listener.log.last(), QStringLiteral("add ") + second);
    EXPECT_EQ(manager->cameraMediaItemCount(), 3);
    // Unplugged, and unmounted: both leave.
    source->disappear(fakeDisk(QStringLiteral("sdb1"), first));
    // An empty volume path stands for an unmounted disk that is still plugged in. The delete entry
    // still names the old path, because a disk item keeps its serial number after the unmount.
    source->change(fakeDisk(QStringLiteral("sdd1"), QString()), {kDiskDescriptionVolumePathKey});
    ASSERT_TRUE(TestWait::until([&] { return listener.log.size() == 6; }));
    // Skips the four add entries: three first announcements and one repeat.
    EXPECT_EQ(listener.log.mid(4),
              (QStringList{QStringLiteral("delete ") + first, QStringLiteral("delete ") + broken}));
    EXPECT_EQ(manager->cameraMediaItemCount(), 1);
}

TEST_F(ManagerFixture, UnpluggingTheWaitingAndTheLoadingCamera)
{
    const QString first = camcorderVolume(QStringLiteral("PlugOne"), 3);
    const QString second = camcorderVolume(QStringLiteral("PlugTwo"), 1);
    // Keeps the loader occupied, so the first camera stays in Loading and can't finish before it
    // is unplugged. It is released when the body ends, before TearDown waits for the loads.
    auto busy = holdLoader();
    source->appear(fakeDisk(QStringLiteral("sdb1"), first));
    source->appear(fakeDisk(QStringLiteral("sdc1"), second));
    ASSERT_TRUE(TestWait::until([&] { return manager->cameraMediaItemCount() == 2; }));
    ASSERT_EQ(camera(0)->loadstart(), cameraMediaItem::Loading);
    // The second camera is still waiting. It was never announced as added, so it goes without a
    // delete entry.
    source->disappear(fakeDisk(QStringLiteral("sdc1"), second));
    ASSERT_TRUE(TestWait::until([&] { return manager->cameraMediaItemCount() == 1; }));
    EXPECT_TRUE(listener.log.isEmpty());
    // Unplugging the loading camera is different: its load is cancelled and its removal is
    // announced, though it was never announced as added.
    source->disappear(fakeDisk(QStringLiteral("sdb1"), first));
    ASSERT_TRUE(TestWait::until([&] { return manager->cameraMediaItemCount() == 0; }));
    // Two cameras give two starts, though neither got to load, and only the one that was loading
    // gives a cancel.
    EXPECT_EQ(showInfo.log, (QStringList{QStringLiteral("start"), QStringLiteral("start"), QStringLiteral("cancel")}));
    EXPECT_EQ(listener.log, QStringList{QStringLiteral("delete ") + first});
}

// Cancelled cameras still count; one gives way when its disk goes away or comes back.
TEST_F(ManagerFixture, CancelledCamerasCountAndGiveWayToTheirDisk)
{
    const QString first = camcorderVolume(QStringLiteral("CancelOne"), 2);
    const QString second = camcorderVolume(QStringLiteral("CancelTwo"), 1);
    // With the loader held, neither camera can finish loading before the cancel below.
    auto busy = holdLoader();
    source->appear(fakeDisk(QStringLiteral("sdb1"), first));
    source->appear(fakeDisk(QStringLiteral("sdc1"), second));
    ASSERT_TRUE(TestWait::until([&] { return manager->cameraMediaItemCount() == 2; }));
    // Reaches both the loading and the waiting camera. They stay in the list as Cancelled, so the
    // count remains 2.
    manager->cancelLoadCameraMediaVideo();
    EXPECT_EQ(manager->cameraMediaItemCount(), 2);
    EXPECT_EQ(camera(0)->loadstart(), cameraMediaItem::Cancelled);
    EXPECT_EQ(camera(1)->loadstart(), cameraMediaItem::Cancelled);
    // Frees the loader, so the cancelled camera's request gets its turn; the fixed wait that
    // follows gives a wrong late result time to show up.
    busy.reset();
    // The one that was queued for loading ends without a result.
    TestWait::until([] { return false; }, 1500);
    EXPECT_TRUE(listener.log.isEmpty());

    // A cancelled camera leaves the list with its disk, but without a delete entry.
    source->disappear(fakeDisk(QStringLiteral("sdb1"), first));
    ASSERT_TRUE(TestWait::until([&] { return manager->cameraMediaItemCount() == 1; }));
    // Plugged in again, the second disk loads instead of being blocked by its cancelled camera.
    source->disappear(fakeDisk(QStringLiteral("sdc1"), second));
    // The old camera has gone with its disk, so the same path now starts a new camera in the
    // ordinary way.
    source->appear(fakeDisk(QStringLiteral("sdc1"), second));
    // The exact log with this single add also shows that neither cancelled camera was announced,
    // coming or going.
    ASSERT_TRUE(waitForLog({QStringLiteral("add ") + second}));
    EXPECT_EQ(manager->cameraMediaItemCount(), 1);
    EXPECT_EQ(camera(0)->videoItemCount(), 1);
}

TEST(cameraMediaItem, ClipsAreSortedByCreationTime)
{
    const QString folder = freshFolder(QStringLiteral("SortCam/AVCHD"));
    // The camera is built straight from a folder, with no manager or disk source, so only its own
    // handling of results is tested.
    auto avchd = AVCHDFolder::create(folder);
    auto camera = cameraMediaItem::initWithAVCHDItem(*avchd, MediaLoadQueue::share());
    const QDateTime base = QDateTime::currentDateTime();
    QVLoadingInfo info;
    for (int offset : {30, 10, 20}) {
        // The paths need not exist: the items are handed over as finished results and nothing
        // opens them.
        auto item = std::make_shared<IM_MediaItem>(QStringLiteral("/clips/%1.MTS").arg(offset));
        // The offset serves as both file name and seconds after the base, so the expected order
        // can be read from the names.
        item->setValue(kMediaItemCreateAtKey, base.addSecs(offset));
        info.loadedItems << item;
    }
    // Called by hand in the loader's place. The camera must get by with the info alone, as the
    // loader passed is null.
    camera->mediaLoaderDidEndLoad(nullptr, info);
    ASSERT_EQ(camera->videoItemCount(), 3);
    EXPECT_EQ(camera->videoItemAtIndex(0)->mediaPath(), QStringLiteral("/clips/10.MTS"));
    EXPECT_EQ(camera->videoItemAtIndex(1)->mediaPath(), QStringLiteral("/clips/20.MTS"));
    EXPECT_EQ(camera->videoItemAtIndex(2)->mediaPath(), QStringLiteral("/clips/30.MTS"));
    EXPECT_EQ(camera->loadstart(), cameraMediaItem::Loaded);
    EXPECT_EQ(camera->productName(), QStringLiteral("AVCHD"));
}
