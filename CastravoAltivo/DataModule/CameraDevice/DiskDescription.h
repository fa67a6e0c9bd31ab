#pragma once

#include <QString>
#include <QStringList>

// What the system reports of one block device. `bsdName` is the kernel's name of the device
// ("sdb1", "nvme0n1p1"); `wholeDiskName` is the kernel's name of the disk that holds it, taken
// from the device tree (never cut out of `bsdName`). An empty `volumePath` means no mounted volume.
struct DiskDescription {
    QString bsdName;
    QString wholeDiskName;
    QString volumePath;
    QString volumeName;
    bool isNetworkVolume = false;
    // The device's own vendor and model strings, used when no USB device is found for the disk.
    QString deviceVendor;
    QString deviceModel;
};

// Keys of a description change.
inline const QString kDiskDescriptionVolumePathKey = QStringLiteral("VolumePath");
inline const QString kDiskDescriptionMediaBSDNameKey = QStringLiteral("MediaBSDName");
inline const QString kDiskDescriptionVolumeNameKey = QStringLiteral("VolumeName");

struct DiskEvent {
    enum class Kind { Appeared, DescriptionChanged, Disappeared };
    Kind kind = Kind::Appeared;
    DiskDescription description;
    // For DescriptionChanged: the keys above that changed.
    QStringList changedKeys;
};

// The USB device a whole disk sits on, as its vendor and product names.
struct UsbDeviceNames {
    QString vendorName;
    QString productName;
};
