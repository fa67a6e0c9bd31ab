/*
 * Turns udev block device events and mount table changes into DiskEvents for a single handler. The
 * first enumeration and the live monitor both feed deliver(), which compares each device with
 * m_known, the last description sent for each device name, to tell an appearance from a change or
 * a removal. A mount brings no event of its own from the monitor, so mountTableChanged() compares
 * the same map with a freshly read table. start() must come first, as the handler and the udev
 * context exist only between it and stop().
 */
#include "DataModule/CameraDevice/UdevDiskSource.h"

#include "Foundation/Common/MountTable.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <fcntl.h>
#include <libudev.h>
#include <sys/sysmacros.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUdevDisk, "castravo.camera.udev")

namespace {

// A null device, a missing property and a value of only spaces all come back as an empty string,
// so callers need to test only isEmpty().
QString udevProperty(udev_device* device, const char* key)
{
    const char* value = device ? udev_device_get_property_value(device, key) : nullptr;
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString firstProperty(udev_device* device, const char* key, const char* fallback)
{
    const QString value = udevProperty(device, key);
    return value.isEmpty() ? udevProperty(device, fallback) : value;
}

} // namespace

void UdevDiskSource::UdevDeleter::operator()(udev* handle) const
{
    udev_unref(handle);
}
void UdevDiskSource::UdevDeleter::operator()(udev_monitor* monitor) const
{
    udev_monitor_unref(monitor);
}
void UdevDiskSource::UdevDeleter::operator()(udev_device* device) const
{
    udev_device_unref(device);
}

UdevDiskSource::UdevDiskSource() = default;

UdevDiskSource::~UdevDiskSource()
{
    stop();
}

bool UdevDiskSource::isNetworkFileSystem(const QString& fsType)
{
    static const QStringList kNetwork = {QStringLiteral("nfs"),  QStringLiteral("nfs4"),  QStringLiteral("cifs"),
                                         QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("9p"),
                                         QStringLiteral("afs"),  QStringLiteral("ceph"),  QStringLiteral("fuse.sshfs")};
    return kNetwork.contains(fsType);
}

void UdevDiskSource::start(Handler handler)
{
    // Set before any device is enumerated, because deliver() and mountTableChanged() do nothing
    // without a handler.
    m_handler = std::move(handler);
    m_udev.reset(udev_new());
    if (!m_udev) {
        qCWarning(lcUdevDisk) << "no udev context: disks are not watched";
        return;
    }
    // The "udev" stream carries events after the udev daemon has run its rules, so the ID_
    // properties read in deliver() are already filled in.
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    // The null devtype lets both whole disks and partitions through; deliver() makes the finer
    // choice. If the monitor fails, the disks already present are still enumerated below.
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "block", nullptr) >= 0 &&
        udev_monitor_enable_receiving(m_monitor.get()) >= 0) {
        m_monitorNotifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor.get()), QSocketNotifier::Read, this);
        connect(m_monitorNotifier, &QSocketNotifier::activated, this, &UdevDiskSource::readMonitor);
    } else {
        qCWarning(lcUdevDisk) << "the udev monitor could not start";
    }
    // Serves only as a change signal, since the rows are read through MountTable. If it cannot be
    // opened, a mount is noticed only at the next udev event for its device.
    m_mountInfoFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountInfoFd >= 0) {
        // The kernel flags a changed mount table as an exceptional condition.
        m_mountNotifier = new QSocketNotifier(m_mountInfoFd, QSocketNotifier::Exception, this);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, &UdevDiskSource::mountTableChanged);
    }
    // Enumerating once the monitor is receiving leaves no gap in which a new disk could be missed.
    // A disk seen by both is already in m_known the second time, so it is reported as changed
    // rather than as appeared twice.
    udev_enumerate* enumerate = udev_enumerate_new(m_udev.get());
    if (!enumerate) {
        return;
    }
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry)) {
        const std::unique_ptr<udev_device, UdevDeleter> device(
            udev_device_new_from_syspath(m_udev.get(), udev_list_entry_get_name(entry)));
        // Null when the device has gone since the scan.
        if (device) {
            deliver(device.get(), "add");
        }
    }
    udev_enumerate_unref(enumerate);
}

// The notifiers go before the descriptors they watch are closed. Each step can be repeated, which
// matters because the destructor calls this again after an explicit stop. Clearing m_known makes a
// later start() report the present disks as appeared.
void UdevDiskSource::stop()
{
    delete m_monitorNotifier;
    m_monitorNotifier = nullptr;
    delete m_mountNotifier;
    m_mountNotifier = nullptr;
    if (m_mountInfoFd >= 0) {
        ::close(m_mountInfoFd);
        m_mountInfoFd = -1;
    }
    m_monitor.reset();
    m_udev.reset();
    m_handler = nullptr;
    m_known.clear();
}

std::optional<UsbDeviceNames> UdevDiskSource::usbDeviceForWholeDisk(const QString& wholeDiskName)
{
    if (!m_udev || wholeDiskName.isEmpty()) {
        return std::nullopt;
    }
    const std::unique_ptr<udev_device, UdevDeleter> disk(
        udev_device_new_from_subsystem_sysname(m_udev.get(), "block", wholeDiskName.toUtf8().constData()));
    // The parent is owned by `disk`.
    udev_device* usb = disk ? udev_device_get_parent_with_subsystem_devtype(disk.get(), "usb", "usb_device") : nullptr;
    // A disk with no USB device above it in the device tree, such as an internal SATA disk, ends
    // here.
    if (!usb) {
        return std::nullopt;
    }
    UsbDeviceNames names;
    names.vendorName = firstProperty(usb, "ID_VENDOR_FROM_DATABASE", "ID_VENDOR");
    names.productName = firstProperty(usb, "ID_MODEL_FROM_DATABASE", "ID_MODEL");
    return names;
}

void UdevDiskSource::readMonitor()
{
    // Takes one event per activation; the notifier fires again while more are waiting.
    const std::unique_ptr<udev_device, UdevDeleter> device(udev_monitor_receive_device(m_monitor.get()));
    if (!device) {
        return;
    }
    const char* action = udev_device_get_action(device.get());
    deliver(device.get(), action ? action : "change");
}

void UdevDiskSource::fillVolume(DiskDescription& description, unsigned major, unsigned minor,
                                const QList<MountTable::Entry>& table)
{
    // Reset first, so that a device without a row in the table, such as one just unmounted, ends
    // with an empty path. The first matching row wins: if 8:17 is mounted on /media/a and further
    // down on /mnt/b, the path is /media/a.
    description.volumePath.clear();
    description.isNetworkVolume = false;
    for (const MountTable::Entry& entry : table) {
        if (entry.major == major && entry.minor == minor) {
            description.volumePath = entry.mountPoint;
            description.isNetworkVolume = isNetworkFileSystem(entry.fsType);
            return;
        }
    }
}

void UdevDiskSource::deliver(udev_device* device, const char* action)
{
    const char* devtype = udev_device_get_devtype(device);
    const bool partition = qstrcmp(devtype, "partition") == 0;
    // A whole disk without a file system of its own, such as one that only holds partitions, is
    // dropped below. A stick formatted without a partition table passes.
    const bool wholeWithFileSystem =
        qstrcmp(devtype, "disk") == 0 && udevProperty(device, "ID_FS_USAGE") == QLatin1String("filesystem");
    const QString bsdName = QString::fromUtf8(udev_device_get_sysname(device));
    if ((!partition && !wholeWithFileSystem) || bsdName.isEmpty() || !m_handler) {
        return;
    }
    DiskEvent event;
    if (qstrcmp(action, "remove") == 0) {
        const auto known = m_known.constFind(bsdName);
        if (known == m_known.constEnd()) {
            return;
        }
        event.kind = DiskEvent::Kind::Disappeared;
        // The volume of a removed device can no longer be looked up, so the last description sent
        // is used again. It must be copied before the remove, which invalidates `known`.
        event.description = known->description;
        m_known.remove(bsdName);
        m_handler(event);
        return;
    }
    Known info;
    // The mount table identifies devices by number, for example 8:17 for sdb1. The pair is kept in
    // m_known so that mountTableChanged() can find the volume without asking udev.
    const dev_t number = udev_device_get_devnum(device);
    info.major = ::major(number);
    info.minor = ::minor(number);
    DiskDescription& description = info.description;
    description.bsdName = bsdName;
    // The whole disk is the partition's parent in the device tree.
    udev_device* disk = partition ? udev_device_get_parent_with_subsystem_devtype(device, "block", "disk") : device;
    description.wholeDiskName = disk ? QString::fromUtf8(udev_device_get_sysname(disk)) : bsdName;
    description.volumeName = udevProperty(device, "ID_FS_LABEL");
    description.deviceVendor = udevProperty(device, "ID_VENDOR");
    description.deviceModel = udevProperty(device, "ID_MODEL");
    fillVolume(description, info.major, info.minor, MountTable::parse(MountTable::read()));

    const auto known = m_known.constFind(bsdName);
    if (known == m_known.constEnd()) {
        event.kind = DiskEvent::Kind::Appeared;
    } else {
        event.kind = DiskEvent::Kind::DescriptionChanged;
        // Lists just the keys that differ. The list can stay empty, as when an "add" repeats what
        // is known, and the event is still sent.
        if (known->description.volumePath != description.volumePath) {
            event.changedKeys << kDiskDescriptionVolumePathKey;
        }
        if (known->description.volumeName != description.volumeName) {
            event.changedKeys << kDiskDescriptionVolumeNameKey;
        }
        // A "change" of the device itself is new media.
        if (qstrcmp(action, "change") == 0) {
            event.changedKeys << kDiskDescriptionMediaBSDNameKey;
        }
    }
    event.description = description;
    m_known.insert(bsdName, info);
    m_handler(event);
}

void UdevDiskSource::mountTableChanged()
{
    if (!m_handler) {
        return;
    }
    const QList<MountTable::Entry> table = MountTable::parse(MountTable::read());
    // The handler runs inside this walk, so it must not call stop() or change m_known in another
    // way.
    for (auto it = m_known.begin(); it != m_known.end(); ++it) {
        DiskDescription updated = it->description;
        fillVolume(updated, it->major, it->minor, table);
        // The signal comes for a mount of any file system, so devices whose path stayed the same
        // are skipped. Mounting changes the path from empty to, say, /media/a and unmounting
        // changes it back; both are reported.
        if (updated.volumePath == it->description.volumePath) {
            continue;
        }
        it->description = updated;
        DiskEvent event;
        event.kind = DiskEvent::Kind::DescriptionChanged;
        event.description = updated;
        event.changedKeys << kDiskDescriptionVolumePathKey;
        m_handler(event);
    }
}
