#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"

#include "Platform/UserDefaults.h"

#include "support/FolderDevice.h"
#include "support/StandinAdb.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

QStringList albumTitles(const QVMobileDeviceItem& item)
{
    QStringList titles;
    if (const auto album = item.cameraVideoNode()) {
        for (const auto& node : album->mediaItems()) {
            titles.append(node->title());
        }
    }
    return titles;
}

} // namespace

TEST(QVMobileDeviceItem, AlbumRulesByPlatform)
{
    QTemporaryDir root;
    for (const char* name : {"keep.mp4", "attr8.mp4", "attr7.mp4", "nosize.mp4", "nodb.mp4", "nocat.mp4", "cam.mp4"}) {
        TestHome::writeFile(root.filePath(QStringLiteral("DCIM/") + QLatin1String(name)), QByteArray(100, 'v'));
    }
    auto android = std::make_shared<FolderDevice>(root.path(), DevicePlatformAndroid);
    android->setRecordAdjuster([](MediaRecord& record) {
        const QString title = record.title();
        if (title == QLatin1String("attr8")) {
            record.setAttributes(8);
        } else if (title == QLatin1String("attr7")) {
            record.setAttributes(7);
        } else if (title == QLatin1String("nosize")) {
            record.setFilesize(0);
        } else if (title == QLatin1String("nodb")) {
            record.setDbSize(0);
        } else if (title == QLatin1String("nocat")) {
            record.setCategory(0x4 | 0x1);
        } else if (title == QLatin1String("cam")) {
            record.setCategory(0x1000);
        }
    });
    QVMobileDeviceItem item(android);
    item.syncLoadDeviceItemData();
    EXPECT_TRUE(item.isLoaded());
    ASSERT_TRUE(item.cameraVideoNode());
    EXPECT_EQ(item.cameraVideoNode()->listTitle(), QStringLiteral("Movies"));
    EXPECT_EQ(albumTitles(item), (QStringList{QStringLiteral("attr7"), QStringLiteral("cam"), QStringLiteral("keep")}));
    EXPECT_FALSE(item.cameraVideoNode()->mediaItems().first()->isiOSItem());

    // Loaded once: a second call reads nothing.
    item.syncLoadDeviceItemData();
    EXPECT_EQ(android->loads(QStringLiteral("video")), 1);
    EXPECT_EQ(android->loads(QStringLiteral("music")), 1);

    QTemporaryDir iosRoot;
    for (const char* name : {"DCIM/100APPLE/IMG_1.MOV", "DCIM/100APPLE/IMG_2.mp4", "DCIM/100APPLE/IMG_3.heic",
                             "DCIM/101APPLE/IMG_4.m4v"}) {
        TestHome::writeFile(iosRoot.filePath(QLatin1String(name)), QByteArray(100, 'p'));
    }
    QVMobileDeviceItem iosItem(std::make_shared<FolderDevice>(iosRoot.path(), DevicePlatformIOS));
    iosItem.syncLoadDeviceItemData();
    EXPECT_EQ(albumTitles(iosItem),
              (QStringList{QStringLiteral("IMG_1"), QStringLiteral("IMG_2"), QStringLiteral("IMG_4")}));
    EXPECT_TRUE(iosItem.cameraVideoNode()->mediaItems().first()->isiOSItem());

    for (const uint64_t platform : {uint64_t(DevicePlatformCar), uint64_t(DevicePlatformMTK), uint64_t(0)}) {
        QVMobileDeviceItem other(std::make_shared<FolderDevice>(root.path(), platform));
        other.syncLoadDeviceItemData();
        EXPECT_TRUE(other.isLoaded());
        EXPECT_FALSE(other.cameraVideoNode()) << platform;
    }
}

TEST(QVMobileDeviceItem, ARemovalMidLoadEndsItUnloaded)
{
    QTemporaryDir root;
    TestHome::writeFile(root.filePath(QStringLiteral("DCIM/a.mp4")), QByteArray(100, 'v'));
    auto device = std::make_shared<FolderDevice>(root.path(), DevicePlatformAndroid);
    device->setBeforeLoad([device = device.get()](const QString& library) {
        if (library == QLatin1String("video")) {
            device->remove();
        }
    });
    QVMobileDeviceItem item(device);
    item.syncLoadDeviceItemData();
    EXPECT_FALSE(item.isLoaded());
    EXPECT_EQ(device->loads(QStringLiteral("photo")), 0);
}

TEST(QVMobileDeviceItem, AVideoCopiesOutAndAnExistingFileCountsOnlyAtItsSize)
{
    QTemporaryDir root;
    const QByteArray content(5000, 'm');
    TestHome::writeFile(root.filePath(QStringLiteral("DCIM/100APPLE/clip.mov")), content);
    auto device = std::make_shared<FolderDevice>(root.path(), DevicePlatformIOS, QStringLiteral("IOS-COPY"));
    QVMobileDeviceItem item(device);
    item.syncLoadDeviceItemData();
    ASSERT_TRUE(item.cameraVideoNode());
    const auto node = item.cameraVideoNode()->mediaItems().value(0);
    ASSERT_TRUE(node);
    const QString local = node->localPath();
    ASSERT_FALSE(local.isEmpty());
    QFile::remove(local);

    item.downloadMediaFile(node);
    EXPECT_EQ(node->exportProgress(), 100);
    QFile copy(local);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);
    copy.close();
    // Nothing else is left beside it (no temporary file).
    EXPECT_EQ(QDir(QFileInfo(local).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A file of another size at the local path is not this copy: it stays, the copy takes a free name.
    TestHome::writeFile(local, "half");
    node->setExportProgress(0);
    item.downloadMediaFile(node);
    EXPECT_EQ(node->exportProgress(), 100);
    EXPECT_NE(node->localPath(), local);
    EXPECT_EQ(QFileInfo(node->localPath()).size(), content.size());
    QFile kept(local);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("half"));

    // A copy at the node's size: nothing is read.
    const QString complete = node->localPath();
    device->remove();
    item.downloadMediaFile(node);
    EXPECT_EQ(node->localPath(), complete);
}

TEST(QVMobileDeviceItem, AndroidCopiesPullWithTheLegacyRetry)
{
    StandinAdb adb;
    const QString serial = QStringLiteral("AND1");
    const QString root = adb.phoneRoot(serial);
    TestHome::writeFile(root + QStringLiteral("/storage/emulated/0/DCIM/a.mp4"), QByteArray(300, 'a'));
    // Only under the older name.
    TestHome::writeFile(root + QStringLiteral("/storage/emulated/legacy/DCIM/b.mp4"), QByteArray(200, 'b'));
    auto device = std::make_shared<FolderDevice>(root, DevicePlatformAndroid, serial);
    QVMobileDeviceItem item(device);
    item.syncLoadDeviceItemData();
    ASSERT_TRUE(item.cameraVideoNode());
    const auto node = item.cameraVideoNode()->mediaItems().value(0);
    ASSERT_TRUE(node);
    QFile::remove(node->localPath());
    item.downloadMediaFile(node);
    EXPECT_EQ(QFileInfo(node->localPath()).size(), 300);

    auto legacyNode = std::make_shared<QVMediaNode>();
    legacyNode->setDevicePath(QStringLiteral("/storage/emulated/0/DCIM/b.mp4"));
    legacyNode->setSize(200);
    legacyNode->setLocalPath(TestHome::path() + QStringLiteral("/b.mp4"));
    item.downloadMediaFile(legacyNode);
    EXPECT_EQ(QFileInfo(legacyNode->localPath()).size(), 200);
    const QList<QStringList> calls = adb.calls();
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.last().mid(0, 4), (QStringList{QStringLiteral("-s"), serial, QStringLiteral("pull"),
                                                   QStringLiteral("/storage/emulated/legacy/DCIM/b.mp4")}));
}

TEST(QVMobileDeviceItem, FreeSpaceOfCardMemoryAndExternalCard)
{
    QTemporaryDir root;
    auto device = std::make_shared<FolderDevice>(root.path(), DevicePlatformAndroid);
    QVMobileDeviceItem item(device);
    device->setStorage(99, 10, -1, 0, 5000, 1000);
    EXPECT_EQ(item.freeSizeInCard(), 4000); // a 99-byte card is a placeholder
    EXPECT_EQ(item.freeSizeInExternalCard(), 0);
    device->setStorage(100, 10, 3000, 500, 5000, 1000);
    EXPECT_EQ(item.freeSizeInCard(), 90);
    EXPECT_EQ(item.freeSizeInExternalCard(), 2500);
    device->setStorage(-1, 0);
    EXPECT_EQ(item.freeSizeInCard(), 0);
}

TEST(QVMobileDeviceItem, ScreenOffTimeoutThroughTheStandIn)
{
    StandinAdb adb;
    QTemporaryDir root;
    struct Case {
        const char* version;
        QByteArray current;
        bool adjusted;
        QByteArray after;
    };
    const Case cases[] = {
        {"4.4", "30000\n", true, "300000\n"}, {"13", "300000\r\n", true, "300000\n"},
        {"4.4", "0\n", false, "0\n"},         {"10", "600000\n", false, "600000\n"},
        {"10", "abc\n", false, "abc\n"},      {"4.2", "30000\n", false, "30000\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString serial = QStringLiteral("SCR%1").arg(index++);
        adb.setAnswer(serial, QStringLiteral("screen_off_timeout"), c.current);
        QVMobileDeviceItem item(
            std::make_shared<FolderDevice>(root.path(), DevicePlatformAndroid, serial, QString::fromLatin1(c.version)));
        EXPECT_FALSE(item.adjustDeviceScreenOffTimeout()) << "without the flag";
        item.settingDeviceScreenOffUserDefaults();
        EXPECT_TRUE(UserDefaults::standard().boolForKey(QVMobileDeviceItem::screenOffTimeoutKey(serial)));
        EXPECT_EQ(item.adjustDeviceScreenOffTimeout(), c.adjusted) << c.version << " " << c.current.constData();
        EXPECT_EQ(adb.answer(serial, QStringLiteral("screen_off_timeout")), c.after);
    }
    QVMobileDeviceItem ios(std::make_shared<FolderDevice>(root.path(), DevicePlatformIOS, QStringLiteral("IOS")));
    ios.settingDeviceScreenOffUserDefaults();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QVMobileDeviceItem::screenOffTimeoutKey(QStringLiteral("IOS"))));
    EXPECT_FALSE(ios.adjustDeviceScreenOffTimeout());
}

TEST(QVMobileDeviceDataSource, OneItemPerDeviceUnderConcurrentAdds)
{
    QTemporaryDir root;
    QVMobileDeviceDataSource source;
    QList<std::shared_ptr<IMobileDevice>> devices;
    for (const uint64_t platform : {uint64_t(DevicePlatformCar), uint64_t(DevicePlatformAndroid),
                                    uint64_t(DevicePlatformIOS), uint64_t(DevicePlatformCar)}) {
        devices.append(std::make_shared<FolderDevice>(root.path(), platform));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                for (const auto& device : devices) {
                    source.addDeviceItem(device);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(source.count(), 4);
    EXPECT_EQ(source.allExceptCarItems().size(), 2);
    const auto android = source.findDevicesItem(devices.at(1));
    ASSERT_TRUE(android);
    EXPECT_EQ(source.addDeviceItem(devices.at(1)), android);
    EXPECT_EQ(source.switchDeviceItem(), android); // the first that is not a car device
    source.removeDeviceItem(devices.at(1));
    EXPECT_FALSE(source.curDeviceItem());
    EXPECT_FALSE(source.findDevicesItem(devices.at(1)));
    source.removeDeviceItem(std::make_shared<FolderDevice>(root.path(), DevicePlatformIOS));
    EXPECT_EQ(source.count(), 3);

    QVMobileDeviceDataSource cars;
    cars.addDeviceItem(devices.at(0));
    EXPECT_FALSE(cars.switchDeviceItem());
    EXPECT_FALSE(cars.curDeviceItem());
    EXPECT_EQ(&QVMobileDeviceDataSource::share(), &QVMobileDeviceDataSource::share());
}
