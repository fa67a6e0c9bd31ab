/*
 * Serves fake phones and camcorders from folders under the test home to tests of the device media
 * window and its views. A fixture inherits the rig: phone() builds a device from a folder and
 * connected() loads it and makes it current, while camcorder() goes through the camcorder manager
 * and waits for its clips. makeWindow() puts the window over the same lists, with warnings
 * recorded in place of message boxes. Camcorder loads run through the shared MediaLoadQueue, so
 * the destructor waits for them before it takes the parts down in order.
 */
#pragma once

#include "CastravoAltivo/DataModule/CameraDevice/FakeDiskSource.h"
#include "CastravoAltivo/MainModule/LoadCamDevice/FakePlayerEngine.h"
#include "CastravoAltivo/MainModule/Transfer/TransferTestSupport.h"
#include "DataModule/CameraDevice/CameraDeviceManager.h"
#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/LoadMobileDevice/DeviceMediaLoadWndCtrl.h"
#include "support/FolderBackend.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include "Devorin/MobileDeviceMgr.h"

#include <QDir>
#include <QFile>

#include <memory>

// Phones served from folders through a device manager of their own, camcorders from AVCHD folders
// through a camcorder manager over fake disks, and the device media window over both.
class DeviceMediaRig {
public:
    // Two minutes, the limit both for a camcorder's load and for the wait at teardown.
    static constexpr int kLoadTimeoutMs = 120000;

    DeviceMediaRig()
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        auto owned = std::make_unique<FolderBackend>();
        // The plain pointer is taken before ownership moves to the manager, so tests can still
        // attach and detach phones. It is valid as long as the manager lives.
        backend = owned.get();
        std::vector<std::unique_ptr<DeviceBackend>> backends;
        backends.push_back(std::move(owned));
        manager = std::make_unique<MobileDeviceMgr>(std::move(backends));
        manager->start();
        cameras = std::make_unique<CameraDeviceManager>([] { return std::make_unique<FakeDiskSource>(); },
                                                        MediaLoadQueue::share());
    }

    ~DeviceMediaRig()
    {
        // Loads must end first, because the camcorder manager they report to is destroyed below.
        TestWait::until([this] { return !anyCameraLoading(); }, kLoadTimeoutMs);
        // The window goes before the managers, as it was given plain pointers to both and to
        // `devices`.
        window.reset();
        manager->stop();
        // Devices are shared and may outlive the rig, so their delegate is cleared before the
        // objects it could refer to are gone. The flush then runs what was already queued while
        // the camcorder manager still exists.
        for (const auto& device : made) {
            device->setDeviceDelegate(nullptr);
        }
        flushQueuedWork();
        cameras.reset();
    }

    // The window over the rig, with a player that plays nothing and warnings recorded.
    DeviceMediaLoadWndCtrl& makeWindow()
    {
        // A second call replaces the window, which ends any reference returned earlier.
        window = std::make_unique<DeviceMediaLoadWndCtrl>(manager.get(), &devices, cameras.get());
        DeviceMediaLoadWndCtrl::Services services;
        // Records the text and answers 1 at once, so no real box can hold up a test.
        services.warning = [this](const QString& message, const QString&, const QString&, const QRect&) {
            warnings << message;
            return 1;
        };
        services.makePlayer = [] { return std::make_unique<MTPlayerViewController>(std::make_unique<FakeEngine>()); };
        window->setServices(services);
        return *window;
    }

    // A phone whose DCIM folder holds `videos` one-second clips ("clip0.mp4" ...).
    std::shared_ptr<FolderDevice> phone(const QString& serial, int videos, uint64_t platform = DevicePlatformIOS,
                                        const QString& name = QString())
    {
        // The folder is named after the serial and emptied first, so two phones in one test need
        // different serials or the second wipes the first one's files.
        const QString root = TestHome::path() + QStringLiteral("/dm-") + serial;
        QDir(root).removeRecursively();
        const QString dcim = root + QStringLiteral("/DCIM/100APPLE");
        QDir().mkpath(dcim);
        for (int i = 0; i < videos; ++i) {
            QFile::copy(MediaFixtures::videoWithAudio(), dcim + QStringLiteral("/clip%1.mp4").arg(i));
        }
        auto device = std::make_shared<FolderDevice>(root, platform, serial);
        device->setDisplayName(name.isEmpty() ? QStringLiteral("Phone ") + serial : name);
        // The device is only built here. It is neither connected nor attached to the backend; a
        // test that wants it to come in through the manager calls backend->attach itself.
        made << device;
        return device;
    }

    // The phone connected and loaded, listed and current, as the connection flow leaves it.
    std::shared_ptr<QVMobileDeviceItem> connected(const std::shared_ptr<FolderDevice>& device)
    {
        // Goes around the manager: connect, list, load, then make current. The load is
        // synchronous, so the files must be in the folder beforehand, and the phone connected last
        // is the current one.
        device->connect();
        auto item = devices.addDeviceItem(device);
        item->syncLoadDeviceItemData();
        devices.setCurDeviceItem(item);
        return item;
    }

    // A camcorder folder with `clips` clips, loaded into the camcorder manager.
    std::shared_ptr<cameraMediaItem> camcorder(const QString& name, int clips)
    {
        const QString volume = TestHome::path() + QStringLiteral("/cam-") + name;
        QDir(volume).removeRecursively();
        const QString stream = volume + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM");
        QDir().mkpath(stream);
        for (int i = 0; i < clips; ++i) {
            // Names are padded to five digits: 00000.MTS, 00001.MTS and so on.
            QFile::copy(mtsClip(), stream + QStringLiteral("/%1.MTS").arg(i, 5, 10, QLatin1Char('0')));
        }
        // The count is taken before adding, so the wait needs both a new entry and the end of
        // loading. The last entry is then returned as the new one.
        const int before = cameras->cameraMediaItemCount();
        cameras->addAVCHDFolder(volume + QStringLiteral("/PRIVATE/AVCHD"));
        TestWait::until([&] { return cameras->cameraMediaItemCount() > before && !anyCameraLoading(); },
                        kLoadTimeoutMs);
        return cameras->cameraMediaItemAtIndex(cameras->cameraMediaItemCount() - 1);
    }

    // One second of generated MPEG-2 video, 160x120 at 25 frames, in a transport stream without
    // sound.
    static QString mtsClip()
    {
        return MediaFixtures::madeWithFfmpeg(QStringLiteral("camcorder-clip.mts"),
                                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
                                              QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
                                              QStringLiteral("-f"), QStringLiteral("mpegts")});
    }

    // Only the Loading state counts, so an item in another state does not keep the waits above
    // going.
    bool anyCameraLoading() const
    {
        for (int32_t i = 0; i < cameras->cameraMediaItemCount(); ++i) {
            if (cameras->cameraMediaItemAtIndex(i)->loadstart() == cameraMediaItem::Loading) {
                return true;
            }
        }
        return false;
    }

    // Declared first and so destroyed last, after the window and the managers.
    QVMobileDeviceDataSource devices;
    FolderBackend* backend = nullptr;
    std::unique_ptr<MobileDeviceMgr> manager;
    std::unique_ptr<CameraDeviceManager> cameras;
    std::unique_ptr<DeviceMediaLoadWndCtrl> window;
    QStringList warnings;
    // Keeps each phone alive for the length of the test and lets the destructor reach its
    // delegate.
    QList<std::shared_ptr<FolderDevice>> made;
};
