#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Where optical discs are mounted: the mount table of this process (/proc/self/mountinfo) read
// for entries whose block device udev marks as an optical drive (ID_CDROM). Callable from any
// thread; nothing is cached, so a disc inserted a moment ago is seen.
class OpticalDiscMounts {
public:
    using DevicePredicate = std::function<bool(unsigned major, unsigned minor)>;

    static QStringList mountPoints();

    // The mount points of a mountinfo text whose device (major:minor) `isOpticalDevice` accepts,
    // in table order, with the table's octal escapes (\040 for a blank) decoded.
    static QStringList mountPointsFromMountInfo(const QByteArray& mountInfo, const DevicePredicate& isOpticalDevice);

    // The device node ("/dev/sr0") of the optical mount that holds `path` by whole path
    // components (the deepest such mount); empty when the path is on no optical disc.
    static QString deviceNodeForPath(const QString& path);
    static QString deviceNodeFromMountInfo(const QByteArray& mountInfo, const QString& path,
                                           const DevicePredicate& isOpticalDevice);

    // True when udev marks the block device as an optical drive; without udev, the SCSI CD-ROM
    // major number (11) decides.
    static bool isOpticalBlockDevice(unsigned major, unsigned minor);
};
