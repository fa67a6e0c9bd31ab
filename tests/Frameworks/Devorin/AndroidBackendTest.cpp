/*
 * Runs the Android device code against a scripted adb whose answers and phone folders the tests
 * set up. The first test feeds device lists straight into AdbBackend, which reports to
 * MobileDeviceMgr, which in turn tells the Recorder; the monitor test lets the manager start the
 * backend and waits for the same result. Another test works on a single AdbDevice, loading its
 * libraries and storage and then copying, thumbnailing and writing files through tasks that must
 * be waited for. The last one checks thumbnail writing by itself, including on a full disk.
 */
#include "Devorin/AdbBackend.h"
#include "Devorin/AdbDevice.h"
#include "Devorin/AdbParsers.h"
#include "Devorin/MobileDeviceMgr.h"
#include "Robelka/AdbHelper.h"

#include "Devorin/DeviceThumbnail.h"
#include "support/FullFileSystem.h"
#include "support/MediaFixtures.h"
#include "support/StandinAdb.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Listens both to the manager (devices coming and going) and to single devices (attempts ended,
// connections lost). The lists are guarded by the mutex and the counters are atomic, so callbacks
// may arrive on another thread. The first test reads the lists without the lock, which relies on
// the callbacks being done when apply returns.
class Recorder : public IMobileDeviceMgrDelegate, public MobileDeviceDelegate {
public:
    void mobileDeviceInserted(const std::shared_ptr<IMobileDevice>& device) override
    {
        std::lock_guard lock(mutex);
        inserted.append(device);
    }
    void mobileDeviceRemoved(const std::shared_ptr<IMobileDevice>& device) override
    {
        std::lock_guard lock(mutex);
        removed.append(device);
    }
    void mobileDeviceEndConnected(const std::shared_ptr<IMobileDevice>&) override { ++ends; }
    void mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>&) override { ++disconnects; }

    std::mutex mutex;
    QList<std::shared_ptr<IMobileDevice>> inserted;
    QList<std::shared_ptr<IMobileDevice>> removed;
    std::atomic<int> ends{0};
    std::atomic<int> disconnects{0};
};

// Answer to getprop in its "[key]: [value]" form. The model and the release number come back below
// as the display name and the OS version.
const QByteArray kGetprop = "[ro.product.model]: [SM-G991B]\n[ro.product.brand]: [samsung]\n"
                            "[ro.build.version.release]: [13]\n";

} // namespace

TEST(AndroidBackend, StatesBecomeDevicesConnectionsAndRemovals)
{
    StandinAdb adb;
    adb.setAnswer(QStringLiteral("R1"), QStringLiteral("getprop"), kGetprop);
    auto recorder = std::make_shared<Recorder>();
    auto backendOwned = std::make_unique<AdbBackend>([] { return QStringList(); });
    // Ownership moves into the manager, so this plain pointer is valid just as long as the manager
    // lives.
    AdbBackend* backend = backendOwned.get();
    std::vector<std::unique_ptr<DeviceBackend>> backends;
    backends.push_back(std::move(backendOwned));
    MobileDeviceMgr manager(std::move(backends));
    manager.addDeletegate(recorder.get());
    // Not started: the test drives the backend's lists itself, reporting to the manager.
    backend->setSink(&manager);

    // Six entries give four devices: R1 appears in both lists but counts once, and "bad serial" is
    // refused because of its space. M1 is known from the second list alone.
    backend->apply({{QStringLiteral("R1"), QStringLiteral("device")},
                    {QStringLiteral("U1"), QStringLiteral("unauthorized")},
                    {QStringLiteral("O1"), QStringLiteral("offline")}},
                   {QStringLiteral("M1"), QStringLiteral("R1"), QStringLiteral("bad serial")});
    ASSERT_EQ(manager.getConnectDevices().size(), 4);
    EXPECT_EQ(recorder->inserted.size(), 4);

    // The cast is valid because this manager's one backend is an AdbBackend. An unknown serial
    // gives a null pointer.
    auto find = [&](const QString& serial) {
        for (const auto& d : manager.getConnectDevices()) {
            if (std::static_pointer_cast<AdbDevice>(d)->serial() == serial) {
                return std::static_pointer_cast<AdbDevice>(d);
            }
        }
        return std::shared_ptr<AdbDevice>();
    };
    // Every device starts unconnected; only `connect` connects, and every attempt ends.
    const auto ready = find(QStringLiteral("R1"));
    // The delegate has to be set before connect, or the end of the attempt would not be counted.
    ready->setDeviceDelegate(recorder.get());
    EXPECT_EQ(ready->connectionStatus(), DeviceConnectionNone);
    EXPECT_EQ(ready->connectPrepareCheck(), IMobileDevice::kAllPrepareChecksPassed);
    ready->connect();
    EXPECT_EQ(ready->connectionStatus(), DeviceConnectionConnected);
    EXPECT_EQ(ready->deviceInfo()->displayName(), QStringLiteral("SM-G991B"));
    EXPECT_EQ(ready->deviceInfo()->OSVersion(), QStringLiteral("13"));
    EXPECT_EQ(ready->deviceInfo()->serialNumber(), QStringLiteral("R1"));

    const auto mtp = find(QStringLiteral("M1"));
    EXPECT_EQ(mtp->connectPrepareCheck(), 0u); // debugging off: the guide shows

    const auto offline = find(QStringLiteral("O1"));
    offline->setDeviceDelegate(recorder.get());
    offline->connect();
    // A failed attempt goes back to None with a message for the user, whereas an unauthorized
    // phone gets a status of its own.
    EXPECT_EQ(offline->connectionStatus(), DeviceConnectionNone);
    EXPECT_TRUE(offline->lastError().contains(QStringLiteral("unplug")));

    const auto pending = find(QStringLiteral("U1"));
    pending->setDeviceDelegate(recorder.get());
    pending->connect();
    EXPECT_EQ(pending->connectionStatus(), DeviceConnectionNotAuthorized);
    // One end for each of R1, O1 and U1, whether the attempt succeeded or not.
    EXPECT_EQ(recorder->ends.load(), 3);
    std::atomic<int> retries{0};
    // The callback is kept until the device becomes ready. The next apply turns U1 from
    // unauthorized to device, and that must call it exactly once.
    pending->waitReady(2, {}, [&](const std::any&) {
        ++retries;
        return true;
    });
    // Set before the state changes, so that getprop has an answer from the moment U1 is ready.
    adb.setAnswer(QStringLiteral("U1"), QStringLiteral("getprop"), kGetprop);
    // O1 is in neither list now, which is what removes it. M1 stays because the second list still
    // names it.
    backend->apply({{QStringLiteral("R1"), QStringLiteral("device")}, {QStringLiteral("U1"), QStringLiteral("device")}},
                   {QStringLiteral("M1")});
    EXPECT_EQ(retries.load(), 1);
    EXPECT_EQ(find(QStringLiteral("U1")), pending); // the same object across the state change

    // O1 went away: detached once, its delegate told.
    EXPECT_EQ(recorder->removed.size(), 1);
    EXPECT_TRUE(offline->IsDeviceRemoved());
    // R1 and U1 have the same delegate but are still present, so O1 accounts for the single call.
    EXPECT_EQ(recorder->disconnects.load(), 1);

    // A listener removed is never called again.
    manager.removeDelegate(recorder.get());
    backend->apply({}, {});
    EXPECT_EQ(recorder->removed.size(), 1);
    EXPECT_TRUE(manager.getConnectDevices().isEmpty());
    // The delegate was handed over as a plain pointer, so it is cleared while the recorder is
    // still alive.
    for (const auto& d : {ready, pending, offline}) {
        d->setDeviceDelegate(nullptr);
    }

    // Every call was an argument list with a checked serial.
    for (const QStringList& call : adb.calls()) {
        // A call to a device has at least "-s", the serial and a command.
        ASSERT_GE(call.size(), 3);
        EXPECT_EQ(call.at(0), QStringLiteral("-s"));
        EXPECT_TRUE(AdbHelper::isValidSerial(call.at(1)));
    }
}

TEST(AndroidBackend, LibrariesStorageCopiesWritesAndThumbnails)
{
    StandinAdb adb;
    const QString serial = QStringLiteral("R2");
    // A local folder that plays the phone's file system: a phone path is appended to it to find
    // the real file.
    const QString root = adb.phoneRoot(serial);
    const QString video = MediaFixtures::videoOnly({160, 120}, 1.0, QStringLiteral("mp4"));
    ASSERT_FALSE(video.isEmpty());
    QDir().mkpath(root + QStringLiteral("/storage/emulated/0/DCIM"));
    ASSERT_TRUE(QFile::copy(video, root + QStringLiteral("/storage/emulated/0/DCIM/clip, one.mp4")));
    const int64_t size = QFileInfo(video).size();
    // The file name contains ", ", which also separates the fields of a row, so splitting at each
    // comma would cut the path. The second row's _id is no number and the row must be dropped,
    // which leaves one item.
    adb.setAnswer(serial, QStringLiteral("video"),
                  QStringLiteral("Row: 0 _id=7, _data=/storage/emulated/0/DCIM/clip, one.mp4, _size=%1, "
                                 "date_modified=1700000000, duration=1000, title=clip, one\n"
                                 "Row: 1 _id=x, _data=/nope, _size=1, date_modified=0, duration=0, title=bad\n")
                      .arg(size)
                      .toUtf8());
    adb.setAnswer(serial, QStringLiteral("df"),
                  "Filesystem 1K-blocks Used Available Use% Mounted on\n"
                  "/dev/block/dm-5 1000 400 600 40% /data\n"
                  "/dev/fuse 1000 400 600 40% /storage/emulated\n"
                  "/dev/fuse 2000 500 1500 25% /storage/0A1B-2C3D\n");
    auto device = std::make_shared<AdbDevice>(serial, QStringLiteral("device"));

    // Loading runs as a task, and the folders may be read only after it is done.
    device->videoManager()->load({}, {})->waitDone();
    const auto folders = device->videoManager()->folders();
    ASSERT_EQ(folders->count(), 1);
    const auto record = folders->item(0)->items()->item(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(folders->item(0)->items()->count(), 1);
    EXPECT_EQ(record->path(), QStringLiteral("/storage/emulated/0/DCIM/clip, one.mp4"));
    EXPECT_EQ(record->filesize(), size);
    EXPECT_EQ(record->category() & 0x2, 0x2u);

    device->deviceStorageInfos()->load({}, {})->waitDone();
    const auto storages = device->deviceStorageInfos();
    ASSERT_TRUE(storages->card() && storages->externalCard() && storages->memory());
    // df lists the mount point /storage/emulated, but the card's root is the user folder 0 beneath
    // it.
    EXPECT_EQ(storages->card()->StoreMediumrootPath(), QStringLiteral("/storage/emulated/0"));
    EXPECT_EQ(storages->externalCard()->StoreMediumrootPath(), QStringLiteral("/storage/0A1B-2C3D"));
    // df counts in blocks of 1024 bytes: 2000 - 500 = 1500 blocks free.
    EXPECT_EQ(storages->externalCard()->total() - storages->externalCard()->used(), 1500 * 1024);

    const QString local = TestHome::path() + QStringLiteral("/copy.mp4");
    const auto read = device->fileManager()->readFile(record->path(), local, nullptr, {});
    read->waitDone();
    EXPECT_EQ(read->result(), AsyncTaskResultSucceeded);
    EXPECT_EQ(QFileInfo(local).size(), size);
    ASSERT_TRUE(device->fileManager()->getFileInfo(record->path()));
    EXPECT_EQ(device->fileManager()->getFileInfo(record->path())->length(), size);
    // An unknown path gives a null result instead of an empty record.
    EXPECT_FALSE(device->fileManager()->getFileInfo(QStringLiteral("/missing")));

    // One frame decoded from ranged reads of the file in place.
    const QString thumbnail = TestHome::path() + QStringLiteral("/thumb.jpg");
    const auto thumb = record->downloadThumbnail(thumbnail, QSize(80, 80), nullptr, {});
    ASSERT_TRUE(thumb);
    thumb->waitDone();
    EXPECT_EQ(thumb->result(), AsyncTaskResultSucceeded);
    EXPECT_FALSE(QImage(thumbnail).isNull());
    EXPECT_LE(QImage(thumbnail).width(), 80);

    // A write: push to the path, then the media scanner.
    const auto target = device->videoManager()->folders()->addByPath(QStringLiteral("/storage/emulated/0/Video"), 0);
    // The name has a space and "$(x)", which a shell would split or expand. The size check below
    // looks for exactly this name under the phone's root, so a changed name fails it.
    const auto written = target->items()->addByPath(QStringLiteral("/storage/emulated/0/Video/new $(x).mp4"));
    ASSERT_TRUE(written);
    const auto write = written->write(video, nullptr, {});
    write->waitDone();
    EXPECT_EQ(write->result(), AsyncTaskResultSucceeded);
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/storage/emulated/0/Video/new $(x).mp4")).size(), size);
    // Skips "-s" and the serial. The quotes around am are part of the argument itself, because adb
    // passes the words after shell on to the phone's shell.
    EXPECT_EQ(adb.calls().last().mid(2, 2), (QStringList{QStringLiteral("shell"), QStringLiteral("'am'")}));
}

TEST(AndroidBackend, TheMonitorThreadReportsWhatTrackDevicesLists)
{
    StandinAdb adb;
    // Two lines are listed but one device is expected, as the second serial has characters that
    // are not accepted.
    adb.setDevices("MON1\tdevice\nbad serial!\tdevice\n");
    std::vector<std::unique_ptr<DeviceBackend>> backends;
    backends.push_back(std::make_unique<AdbBackend>([] { return QStringList(); }));
    MobileDeviceMgr manager(std::move(backends));
    manager.start();
    // The list arrives on the monitor's thread, so the test has to poll for it.
    ASSERT_TRUE(TestWait::until([&] { return manager.getConnectDevices().size() == 1; }, 10000));
    EXPECT_EQ(std::static_pointer_cast<AdbDevice>(manager.getConnectDevices().first())->serial(),
              QStringLiteral("MON1"));
    manager.stop();
    // Listing devices concerns no single phone, so this call has no "-s" and serial in front.
    EXPECT_EQ(adb.calls().first(), QStringList{QStringLiteral("track-devices")});
}

TEST(DeviceThumbnail, AFullDiskAnswersFailureAndLeavesNoPicture)
{
    // A video read in place, its thumbnail written into a folder that has room and into a full one.
    QFile video(MediaFixtures::videoWithAudio());
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    const QByteArray bytes = video.readAll();
    // Copies at most what is left and answers 0 at or past the end. With 1000 bytes, a read of 64
    // at offset 990 gives 10. The bytes are captured by reference, so they must outlive the
    // source.
    DeviceThumbnail::Source source{[&bytes](int64_t offset, uint8_t* buffer, int64_t length) -> int64_t {
                                       const int64_t count = std::min<int64_t>(length, bytes.size() - offset);
                                       if (count <= 0) {
                                           return 0;
                                       }
                                       std::memcpy(buffer, bytes.constData() + offset, size_t(count));
                                       return count;
                                   },
                                   bytes.size()};
    const QString roomy = TestHome::path() + QStringLiteral("/thumb.jpg");
    // Succeeding here first shows that the video can be decoded, so the failure further down comes
    // from the full disk.
    ASSERT_TRUE(DeviceThumbnail::write(source, roomy, QSize(80, 60)));
    EXPECT_FALSE(QImage(roomy).isNull());

    FullFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << "no small file system to fill: " << qPrintable(disk.reason());
    }
    ASSERT_TRUE(disk.fill());
    const QString full = disk.path() + QStringLiteral("/thumb.jpg");
    EXPECT_FALSE(DeviceThumbnail::write(source, full, QSize(80, 60)));
    // A failed write must not leave a partial picture that could later pass for a finished
    // thumbnail.
    EXPECT_FALSE(QFile::exists(full));
}
