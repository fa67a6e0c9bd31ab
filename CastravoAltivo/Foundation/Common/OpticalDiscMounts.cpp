/*
 * Finds optical mounts by joining two sources: the process's mount table gives device numbers and
 * udev says which of them are optical drives. The public lookups read the table and pass it, with
 * isOpticalBlockDevice as the test, to the FromMountInfo variants, which work only on the text and
 * predicate they are given.
 */
#include "Foundation/Common/OpticalDiscMounts.h"

#include "Foundation/Common/MountTable.h"

#include <QDir>

#include <libudev.h>
#include <sys/sysmacros.h>

#include <memory>

namespace {

struct UdevDeleter {
    void operator()(udev* handle) const { udev_unref(handle); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

constexpr unsigned kScsiCdromMajor = 11;

} // namespace

QStringList OpticalDiscMounts::mountPoints()
{
    return mountPointsFromMountInfo(MountTable::read(), &OpticalDiscMounts::isOpticalBlockDevice);
}

QStringList OpticalDiscMounts::mountPointsFromMountInfo(const QByteArray& mountInfo,
                                                        const DevicePredicate& isOpticalDevice)
{
    QStringList out;
    for (const MountTable::Entry& entry : MountTable::parse(mountInfo)) {
        // Major 0 belongs to file systems without a block device, such as proc or tmpfs, so udev
        // need not be asked. An empty predicate is tested first because calling it would throw.
        if (entry.major != 0 && isOpticalDevice && isOpticalDevice(entry.major, entry.minor)) {
            out.append(entry.mountPoint);
        }
    }
    return out;
}

QString OpticalDiscMounts::deviceNodeForPath(const QString& path)
{
    return deviceNodeFromMountInfo(MountTable::read(), path, &OpticalDiscMounts::isOpticalBlockDevice);
}

QString OpticalDiscMounts::deviceNodeFromMountInfo(const QByteArray& mountInfo, const QString& path,
                                                   const DevicePredicate& isOpticalDevice)
{
    const QString file = QDir::cleanPath(path);
    QString best;
    qsizetype bestLength = -1;
    for (const MountTable::Entry& entry : MountTable::parse(mountInfo)) {
        if (entry.source.isEmpty() || entry.major == 0 || !isOpticalDevice ||
            !isOpticalDevice(entry.major, entry.minor)) {
            continue;
        }
        const QString mount = QDir::cleanPath(entry.mountPoint);
        // The added slash keeps /media/disc from claiming /media/disc2/a. The root needs its own
        // case, since "/" plus a slash would match no cleaned path.
        const bool under = mount == QLatin1String("/") || file == mount || file.startsWith(mount + QLatin1Char('/'));
        if (under && mount.size() > bestLength) {
            best = entry.source;
            bestLength = mount.size();
        }
    }
    return best;
}

bool OpticalDiscMounts::isOpticalBlockDevice(unsigned major, unsigned minor)
{
    const UdevPtr context(udev_new());
    if (!context) {
        return major == kScsiCdromMajor;
    }
    const UdevDevicePtr device(udev_device_new_from_devnum(context.get(), 'b', makedev(major, minor)));
    if (!device) {
        return major == kScsiCdromMajor;
    }
    // The string belongs to the device, so it is compared before the device is released. A value
    // other than "1" answers no, even for major 11.
    const char* cdrom = udev_device_get_property_value(device.get(), "ID_CDROM");
    if (cdrom) {
        return qstrcmp(cdrom, "1") == 0;
    }
    // No udev database entry (containers): fall back on the device number.
    return major == kScsiCdromMajor;
}
