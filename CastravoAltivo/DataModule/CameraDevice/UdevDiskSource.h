#pragma once

#include "DataModule/CameraDevice/IDiskEventSource.h"
#include "Foundation/Common/MountTable.h"

#include <QHash>
#include <QObject>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_device;
struct udev_monitor;

// Disk reports from udev: a monitor on "block" partitions (and whole disks that carry a file
// system), read through a socket notifier, and the process's mount table, watched because a
// volume is mounted a moment after its device appears. Volume paths and the network flag come
// from the mount table, the name from ID_FS_LABEL, the USB names from the disk's USB device.
// Lives on, and is called on, the disk listener's thread.
class UdevDiskSource : public QObject, public IDiskEventSource {
    Q_OBJECT
public:
    UdevDiskSource();
    ~UdevDiskSource() override;

    void start(Handler handler) override;
    void stop() override;
    std::optional<UsbDeviceNames> usbDeviceForWholeDisk(const QString& wholeDiskName) override;

    // True for the file system types of network shares.
    static bool isNetworkFileSystem(const QString& fsType);

private:
    struct UdevDeleter {
        void operator()(udev* handle) const;
        void operator()(udev_monitor* monitor) const;
        void operator()(udev_device* device) const;
    };
    struct Known {
        DiskDescription description;
        unsigned major = 0;
        unsigned minor = 0;
    };
    void readMonitor();
    void mountTableChanged();
    void deliver(udev_device* device, const char* action);
    // The volume of device `major:minor` in `table`, into `description`.
    static void fillVolume(DiskDescription& description, unsigned major, unsigned minor,
                           const QList<MountTable::Entry>& table);

    Handler m_handler;
    std::unique_ptr<udev, UdevDeleter> m_udev;
    std::unique_ptr<udev_monitor, UdevDeleter> m_monitor;
    QSocketNotifier* m_monitorNotifier = nullptr;
    int m_mountInfoFd = -1;
    QSocketNotifier* m_mountNotifier = nullptr;
    QHash<QString, Known> m_known; // by BSD name
};
