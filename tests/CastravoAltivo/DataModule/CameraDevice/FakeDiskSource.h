/*
 * Hands disk reports made by a test straight to the handler passed to start. Reports sent before
 * start or after stop are dropped, because send finds no handler.
 */
#pragma once

#include "DataModule/CameraDevice/IDiskEventSource.h"

#include <QHash>
#include <QMutex>

// Disks over temporary folders: the test reports them from its own thread and the listener handles
// each report on its thread before the call returns.
class FakeDiskSource : public IDiskEventSource {
public:
    // USB devices by whole-disk name.
    QHash<QString, UsbDeviceNames> usbDevices;
    QList<DiskDescription> presentAtStart;

    void start(Handler handler) override
    {
        m_handler = std::move(handler);
        // The handler must be stored before this loop, since appear reaches it through send. Disks
        // present at the start therefore arrive as ordinary Appeared events, in list order, before
        // start returns.
        for (const DiskDescription& disk : presentAtStart) {
            appear(disk);
        }
    }
    void stop() override { m_handler = nullptr; }
    std::optional<UsbDeviceNames> usbDeviceForWholeDisk(const QString& wholeDiskName) override
    {
        const auto it = usbDevices.constFind(wholeDiskName);
        return it == usbDevices.constEnd() ? std::nullopt : std::optional<UsbDeviceNames>(*it);
    }

    void appear(const DiskDescription& disk) { send({DiskEvent::Kind::Appeared, disk, {}}); }
    void change(const DiskDescription& disk, const QStringList& keys)
    {
        send({DiskEvent::Kind::DescriptionChanged, disk, keys});
    }
    void disappear(const DiskDescription& disk) { send({DiskEvent::Kind::Disappeared, disk, {}}); }

private:
    void send(const DiskEvent& event)
    {
        if (m_handler) {
            m_handler(event);
        }
    }
    Handler m_handler;
};

// usbDeviceForWholeDisk finds a device only if wholeDisk is also a key of usbDevices, so leaving
// it out gives a disk without a USB match unless the empty name was registered.
inline DiskDescription fakeDisk(const QString& bsdName, const QString& volumePath, const QString& wholeDisk = QString())
{
    DiskDescription disk;
    disk.bsdName = bsdName;
    disk.wholeDiskName = wholeDisk;
    disk.volumePath = volumePath;
    disk.volumeName = QStringLiteral("CAM");
    return disk;
}
