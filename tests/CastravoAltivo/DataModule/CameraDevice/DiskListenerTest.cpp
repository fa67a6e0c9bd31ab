/*
 * Checks the path a disk takes from a source through DiskListener and an optional DiskFilter to a
 * delegate, and how clips and AVCHD folders are found on a volume. A FakeDiskSource plays the
 * system: appear, change and disappear stand for plugging in, mounting and unplugging. The
 * listener calls its delegates off the GUI thread, so the Recorder guards its log with a mutex.
 * The search and folder tests work on real temporary directories.
 */
#include "DataModule/CameraDevice/DiskListener.h"
#include "DataModule/CameraDevice/AVCHDDiskFilter.h"
#include "DataModule/CameraDevice/AVCHDFolder.h"
#include "DataModule/CameraDevice/CameraDeviceManager.h"
#include "DataModule/CameraDevice/ClipSearch.h"
#include "DataModule/CameraDevice/DiskItem.h"
#include "FakeDiskSource.h"

#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Records the reports with the thread they came on.
class Recorder : public DiskListenerDelegate {
public:
    void didAddDisk(const std::shared_ptr<DiskItem>& item) override { record(QStringLiteral("add "), item); }
    void didRemoveDisk(const std::shared_ptr<DiskItem>& item) override { record(QStringLiteral("remove "), item); }
    void didUpdateDisk(const std::shared_ptr<DiskItem>& item) override { record(QStringLiteral("update "), item); }
    // Returns a copy made under the lock, so a test can compare it while the listener's thread may
    // still add entries.
    QStringList log() const
    {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }
    // Sticky: one report on the GUI thread sets it for good, whatever thread the later ones come
    // on.
    bool onGuiThread = false;

private:
    void record(const QString& what, const std::shared_ptr<DiskItem>& item)
    {
        QMutexLocker lock(&m_mutex);
        onGuiThread = onGuiThread || QThread::currentThread() == qApp->thread();
        // Gives entries such as "add sdb1". The BSD name is used because it stays the same when
        // the mount point changes.
        m_log << what + item->bsdName();
    }
    mutable QMutex m_mutex;
    QStringList m_log;
};

struct ListenerFixture : ::testing::Test {
    // Declared before the listener so that its null initialiser has run before the factory below
    // can store the fake here.
    FakeDiskSource* source = nullptr;
    DiskListener listener{[this] {
        auto fake = std::make_unique<FakeDiskSource>();
        source = fake.get();
        return fake;
    }};
    Recorder recorder;
    void SetUp() override
    {
        listener.addDelegate(&recorder);
        // The second registration must have no effect; a test checks that one delegate is left.
        listener.addDelegate(&recorder);
        listener.startListener();
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override
    {
        // Stopped first, so that no report is under way on the listener's thread when the recorder
        // is taken off and destroyed.
        listener.stopListener();
        listener.removeDelegate(&recorder);
    }
};

// The content doesn't matter: the searches tested here go by file name and would list this one
// byte as a clip.
void touch(const QString& path)
{
    TestHome::writeFile(path, "x");
}

} // namespace

TEST_F(ListenerFixture, ReportsEachDiskOnceOnItsOwnThread)
{
    const DiskDescription disk = fakeDisk(QStringLiteral("sdb1"), QStringLiteral("/media/CAM"));
    source->appear(disk);
    // The same disk reported twice must give one add.
    source->appear(disk);
    // A change for a disk never reported is its appearance.
    source->change(fakeDisk(QStringLiteral("sdc1"), QStringLiteral("/media/CARD")), {kDiskDescriptionVolumePathKey});
    // A label alone is no relevant change; a new mount point is.
    source->change(disk, {kDiskDescriptionVolumeNameKey});
    // Same BSD name, other mount point: this counts as an update of the known disk and not as a
    // new one.
    DiskDescription moved = disk;
    moved.volumePath = QStringLiteral("/media/CAM1");
    source->change(moved, {kDiskDescriptionVolumePathKey});
    // Passes the description with the old mount point, and the disk is still found, so the BSD
    // name identifies it and not the path.
    source->disappear(disk);
    // A disk that is already gone gives no second remove.
    source->disappear(disk);
    // Without a BSD name nothing is known.
    source->appear(fakeDisk(QString(), QStringLiteral("/media/X")));
    // Read without waiting, so this relies on the fake's calls returning only after their reports
    // have been delivered.
    EXPECT_EQ(recorder.log(), (QStringList{QStringLiteral("add sdb1"), QStringLiteral("add sdc1"),
                                           QStringLiteral("update sdb1"), QStringLiteral("remove sdb1")}));
    EXPECT_FALSE(recorder.onGuiThread);
    // Of the two known disks sdb1 has been removed, which leaves sdc1; the disk without a name was
    // never taken in.
    ASSERT_EQ(listener.diskItems().size(), 1);
    EXPECT_EQ(listener.diskItems().first()->bsdName(), QStringLiteral("sdc1"));
    EXPECT_EQ(listener.delegates().size(), 1);
}

TEST_F(ListenerFixture, SerialNumberIsTheVolumePathKeptAfterUnmount)
{
    const DiskDescription disk = fakeDisk(QStringLiteral("sdb1"), QStringLiteral("/media/CAM"));
    source->appear(disk);
    // The item is fetched once and then watched: the change below has to update this same object,
    // not replace it.
    const auto item = listener.diskItemForDiskRef(disk);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->serialNumber(), QStringLiteral("/media/CAM"));
    DiskDescription unmounted = disk;
    unmounted.volumePath.clear();
    source->change(unmounted, {kDiskDescriptionVolumePathKey});
    EXPECT_TRUE(item->volumeURL().isEmpty());
    // The path is empty by now but the serial number isn't. Whoever keeps cameras by this number
    // can still find the right one after an unmount.
    EXPECT_EQ(item->serialNumber(), QStringLiteral("/media/CAM"));
}

// Partitions whose names are longer or shaped otherwise than the first disks' still find the USB
// device of the disk that holds them.
TEST_F(ListenerFixture, UsbNamesComeFromTheWholeDisk)
{
    // Entries are keyed by the whole disk, never by a partition, so a lookup with the partition's
    // name would find nothing.
    source->usbDevices.insert(QStringLiteral("sdb"), {QStringLiteral("Vendor B"), QStringLiteral("Cam B")});
    source->usbDevices.insert(QStringLiteral("nvme0n1"), {QStringLiteral("Vendor N"), QStringLiteral("Box N")});
    source->usbDevices.insert(QStringLiteral("mmcblk0"), {QStringLiteral("Vendor M"), QStringLiteral("Reader M")});
    // The names defeat simple cutting: without its last digit "sdb10" is "sdb1", and without its
    // trailing digits "nvme0n1p1" is "nvme0n1p". Neither is the whole disk.
    const struct {
        const char* partition;
        const char* whole;
        const char* vendor;
        const char* product;
    } cases[] = {{"sdb10", "sdb", "Vendor B", "Cam B"},
                 {"nvme0n1p1", "nvme0n1", "Vendor N", "Box N"},
                 {"mmcblk0p1", "mmcblk0", "Vendor M", "Reader M"},
                 {"sdz1", "sdz", "own vendor", "own model"}};
    for (const auto& c : cases) {
        DiskDescription disk =
            fakeDisk(QString::fromLatin1(c.partition), QStringLiteral("/media/x"), QString::fromLatin1(c.whole));
        // Set in each case, so the first three show that the USB names win over the disk's own.
        // For sdz there is no USB entry, and its own names are used.
        disk.deviceVendor = QStringLiteral("own vendor");
        disk.deviceModel = QStringLiteral("own model");
        source->appear(disk);
        const auto item = listener.diskItemForDiskRef(disk);
        ASSERT_TRUE(item) << c.partition;
        EXPECT_EQ(item->vendorName(), QString::fromLatin1(c.vendor)) << c.partition;
        EXPECT_EQ(item->productName(), QString::fromLatin1(c.product)) << c.partition;
    }
}

TEST(ClipSearch, FindsClipsRootByRootOnceEach)
{
    QTemporaryDir volume;
    const QString base = volume.path();
    touch(base + QStringLiteral("/DCIM/100CAM/a.mp4"));
    touch(base + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"));
    touch(base + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM/.hidden.mts"));
    touch(base + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM/noextension"));
    touch(base + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM/notes.txt"));
    QDir().mkpath(base + QStringLiteral("/PRIVATE/AVCHD/BDMV/CLIPINF"));
    // A link back up would lead round in a circle.
    QFile::link(base + QStringLiteral("/PRIVATE"), base + QStringLiteral("/DCIM/loop"));

    FakeDiskSource source;
    const auto item = DiskItem::diskWithDiskRef(fakeDisk(QStringLiteral("sdb1"), base), &source);
    // Without a delegate the result is read from the item itself, directly after the call.
    item->searchDiskVideoforDelegate(nullptr);
    QStringList names;
    for (const QString& path : item->videoPathArr()) {
        names << QFileInfo(path).fileName();
    }
    // Sorted because the order of files within one folder is not part of this check; the order of
    // the roots is checked on the unsorted list below.
    names.sort(Qt::CaseInsensitive);
    // The extension decides, in either case: the hidden clip is kept, while the text file and the
    // file without an extension are left out.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral(".hidden.mts"), QStringLiteral("00001.MTS"), QStringLiteral("a.mp4")}));
    // Root order: the camcorder's folder before the photo folder.
    ASSERT_EQ(item->videoPathArr().size(), 3);
    EXPECT_TRUE(item->videoPathArr().last().endsWith(QStringLiteral("a.mp4")));

    // A folder whose path holds both names is searched once.
    const QString both = base + QStringLiteral("/AVCHD-DCIM");
    // This one clip can be reached through three of the roots given below: its folder, the same
    // folder with a trailing slash, and the volume above. It must still be counted once.
    touch(both + QStringLiteral("/clip.m2ts"));
    const auto folder = AVCHDFolder::create(both);
    // The path matches both AVCHD and DCIM, and yet the folder is its only root.
    EXPECT_EQ(AVCHDFolder::searchRoots(both), QStringList{both});
    EXPECT_EQ(folder->searchNow(), QStringList{both + QStringLiteral("/clip.m2ts")});
    // Roots that overlap list each clip once.
    EXPECT_EQ(ClipSearch::collect({both, both + QStringLiteral("/"), base}).count(both + QStringLiteral("/clip.m2ts")),
              1);
}

TEST(AVCHDDiskFilter, PassesCamcorderVolumesAndFollowsMounts)
{
    QTemporaryDir root;
    const QString card = root.path() + QStringLiteral("/card");
    const QString bare = root.path() + QStringLiteral("/bare");
    const QString cam = root.path() + QStringLiteral("/cam");
    QDir().mkpath(card + QStringLiteral("/DCIM"));
    // An AVCHD folder at the top without BDMV inside is not enough, so this volume must be held
    // back. The card passes by its DCIM folder and the third volume by PRIVATE/AVCHD/BDMV.
    QDir().mkpath(bare + QStringLiteral("/AVCHD"));
    QDir().mkpath(cam + QStringLiteral("/PRIVATE/AVCHD/BDMV"));

    FakeDiskSource* source = nullptr;
    DiskListener listener([&source] {
        auto fake = std::make_unique<FakeDiskSource>();
        source = fake.get();
        return fake;
    });
    Recorder recorder;
    // The filter stands between the two: it hears the listener and passes on to the recorder only
    // what fits. It is created before the start so that it misses no disk.
    auto filter = DiskFilter::create<AVCHDDiskFilter>(&listener, &recorder);
    ASSERT_TRUE(filter);
    // Without a delegate there is no one to report to, and no filter is made.
    EXPECT_FALSE(DiskFilter::create<AVCHDDiskFilter>(&listener, nullptr));
    listener.startListener();
    source->appear(fakeDisk(QStringLiteral("sdb1"), card));
    source->appear(fakeDisk(QStringLiteral("sdc1"), bare));
    // Mounted later: the mount makes it pass, the unmount takes it out again.
    DiskDescription late = fakeDisk(QStringLiteral("sdd1"), QString());
    // Not mounted yet, so there are no folders to test and nothing is reported.
    source->appear(late);
    late.volumePath = cam;
    source->change(late, {kDiskDescriptionVolumePathKey});
    // The disk passed before and passes after this change, so it goes through as a plain update.
    source->change(late, {kDiskDescriptionMediaBSDNameKey});
    late.volumePath.clear();
    source->change(late, {kDiskDescriptionVolumePathKey});
    // For the filter's delegate a mount is an add and an unmount a remove, though the listener
    // sees both as updates. sdc1 appears nowhere.
    EXPECT_EQ(recorder.log(), (QStringList{QStringLiteral("add sdb1"), QStringLiteral("add sdd1"),
                                           QStringLiteral("update sdd1"), QStringLiteral("remove sdd1")}));
    ASSERT_EQ(filter->filteredItems().size(), 1);
    EXPECT_EQ(filter->filteredItems().first()->bsdName(), QStringLiteral("sdb1"));
    // Stopped while the filter and the recorder, both locals, still exist.
    listener.stopListener();
}

TEST(CameraDeviceManager, IsAVCHDFolderUpToTwoLevelsAbove)
{
    QTemporaryDir root;
    const QString volume = root.path() + QStringLiteral("/vol");
    // Lower case on purpose: the folder has to be recognised whatever the case of its name.
    QDir().mkpath(volume + QStringLiteral("/PRIVATE/avchd/BDMV"));
    touch(root.path() + QStringLiteral("/file.txt"));
    EXPECT_TRUE(CameraDeviceManager::isAVCHDFolderPath(volume + QStringLiteral("/PRIVATE/avchd")));
    EXPECT_TRUE(CameraDeviceManager::isAVCHDFolderPath(volume + QStringLiteral("/PRIVATE")));
    EXPECT_TRUE(CameraDeviceManager::isAVCHDFolderPath(volume));
    // This folder lies three levels above avchd, one more than the search goes down.
    EXPECT_FALSE(CameraDeviceManager::isAVCHDFolderPath(root.path()));
    // A plain file and a missing path are answered with false rather than treated as errors.
    EXPECT_FALSE(CameraDeviceManager::isAVCHDFolderPath(root.path() + QStringLiteral("/file.txt")));
    EXPECT_FALSE(CameraDeviceManager::isAVCHDFolderPath(root.path() + QStringLiteral("/missing")));
}
