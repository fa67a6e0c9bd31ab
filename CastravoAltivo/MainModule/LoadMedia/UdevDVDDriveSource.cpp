/*
 * Combines two sources of change into drive events: the udev monitor tells of drives and media,
 * the mount table tells where a disc can be read. start opens both and then reports the drives
 * already present, so the handler runs before start returns. deliver turns a udev device into
 * events and keeps the last known facts in m_drives; sendStatus adds the mount point. When the
 * mount table changes, those stored facts are sent again with a fresh path.
 */
#include "MainModule/LoadMedia/UdevDVDDriveSource.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/Common/OpticalDiscMounts.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <libudev.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QByteArray readMountInfo(int fd)
{
    QByteArray text;
    // The descriptor stays open between calls, so each read has to begin at the start again.
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) < 0) {
        return text;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, n);
    }
    return text;
}

bool isCdrom(udev_device* device)
{
    const char* value = udev_device_get_property_value(device, "ID_CDROM");
    return value && qstrcmp(value, "1") == 0;
}

} // namespace

UdevDVDDriveSource::UdevDVDDriveSource() = default;

UdevDVDDriveSource::~UdevDVDDriveSource()
{
    // The notifiers go first, as they must not watch a descriptor that is already closed. The
    // monitor's descriptor belongs to the monitor and is released with it; the mount table's is
    // closed by hand.
    delete m_monitorNotifier;
    delete m_mountNotifier;
    if (m_mountInfoFd >= 0) {
        ::close(m_mountInfoFd);
    }
    if (m_monitor) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev) {
        udev_unref(m_udev);
    }
}

void UdevDVDDriveSource::start(std::function<void(const DVDDriveEvent&)> handler)
{
    // Stored before anything else because the scan at the end of this method already calls it.
    m_handler = std::move(handler);
    m_udev = udev_new();
    if (!m_udev) {
        IM_Logger::share().logError("UdevDVDDriveSource: no udev context, discs are not watched");
        return;
    }
    // The name "udev" selects events sent after the udev rules have run, so that properties such
    // as ID_CDROM are set.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) >= 0 &&
        udev_monitor_enable_receiving(m_monitor) >= 0) {
        m_monitorNotifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        connect(m_monitorNotifier, &QSocketNotifier::activated, this, &UdevDVDDriveSource::readMonitor);
    } else {
        // Not fatal: drives present now are still reported below, and mounts are still watched.
        IM_Logger::share().logError("UdevDVDDriveSource: the udev monitor could not start");
    }
    m_mountInfoFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_mountInfoFd >= 0) {
        // The kernel flags a changed mount table as an exceptional condition.
        m_mountNotifier = new QSocketNotifier(m_mountInfoFd, QSocketNotifier::Exception);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, &UdevDVDDriveSource::mountTableChanged);
    }
    // The drives that are there already.
    udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    if (!enumerate) {
        return;
    }
    // The monitor is listening by now, so a drive plugged in during the scan is not missed. If
    // both report it, deliver sends Appeared once.
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry)) {
        // Null when the device has gone since the scan.
        udev_device* device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (device) {
            deliver(device, "add");
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
}

void UdevDVDDriveSource::readMonitor()
{
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device) {
        return;
    }
    const char* action = udev_device_get_action(device);
    // A device without an action is treated as changed, which makes deliver read its properties
    // anew.
    deliver(device, action ? action : "change");
    udev_device_unref(device);
}

void UdevDVDDriveSource::deliver(udev_device* device, const char* action)
{
    const QString id = QString::fromLocal8Bit(udev_device_get_syspath(device));
    if (qstrcmp(action, "remove") == 0) {
        const auto it = m_drives.constFind(id);
        // Other block devices, such as disks, are not in m_drives, so their removal ends here.
        if (it == m_drives.constEnd()) {
            return;
        }
        DVDDriveEvent event;
        event.kind = DVDDriveEvent::Kind::Disappeared;
        event.deviceId = id;
        // The serial comes from the stored facts, so it is the one the earlier events carried. It
        // is copied before remove, which invalidates the iterator.
        event.serial = it->serial;
        m_drives.remove(id);
        m_handler(event);
        return;
    }
    if (!isCdrom(device)) {
        return;
    }
    DriveInfo info;
    const char* serial = udev_device_get_property_value(device, "ID_SERIAL");
    // Without a serial the device path stands in, so the receiver still has a key that is not
    // empty.
    info.serial = serial ? QString::fromLocal8Bit(serial) : id;
    const dev_t number = udev_device_get_devnum(device);
    info.major = major(number);
    info.minor = minor(number);
    const char* media = udev_device_get_property_value(device, "ID_CDROM_MEDIA");
    info.hasMedia = media && qstrcmp(media, "1") == 0;
    const char* bus = udev_device_get_property_value(device, "ID_BUS");
    // Anything not on USB counts as internal, a drive without a bus property included.
    info.internal = !(bus && qstrcmp(bus, "usb") == 0);
    // Appeared comes before the first status and is sent once, until the drive is removed.
    if (!m_drives.contains(id)) {
        DVDDriveEvent appeared;
        appeared.kind = DVDDriveEvent::Kind::Appeared;
        appeared.deviceId = id;
        appeared.serial = info.serial;
        m_handler(appeared);
    }
    m_drives.insert(id, info);
    sendStatus(id, info);
}

void UdevDVDDriveSource::sendStatus(const QString& id, const DriveInfo& info)
{
    DVDDriveEvent event;
    event.kind = DVDDriveEvent::Kind::StatusChanged;
    event.deviceId = id;
    event.serial = info.serial;
    event.internal = info.internal;
    event.mediaState = info.hasMedia ? DVDDriveEvent::MediaState::Present : DVDDriveEvent::MediaState::None;
    if (info.hasMedia) {
        const unsigned wantedMajor = info.major;
        const unsigned wantedMinor = info.minor;
        const QStringList mounts = OpticalDiscMounts::mountPointsFromMountInfo(
            readMountInfo(m_mountInfoFd),
            [wantedMajor, wantedMinor](unsigned ma, unsigned mi) { return ma == wantedMajor && mi == wantedMinor; });
        // Empty while the disc is not mounted. An inserted disc thus usually gives two Present
        // events: one without a path from udev, and one with it from mountTableChanged. Of several
        // mount points the first is taken.
        event.volumePath = mounts.value(0);
    }
    m_handler(event);
}

void UdevDVDDriveSource::mountTableChanged()
{
    // The handler runs inside this loop, so it must not cause a change to m_drives.
    for (auto it = m_drives.constBegin(); it != m_drives.constEnd(); ++it) {
        if (it->hasMedia) {
            sendStatus(it.key(), it.value());
        }
    }
}
