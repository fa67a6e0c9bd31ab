#include "DataModule/CameraDevice/DADiskHash.h"

#include <QCryptographicHash>

#include <cstring>

uint64_t DADiskHash(const QString& bsdName)
{
    if (bsdName.isEmpty()) {
        return 0;
    }
    // A stable hash (not qHash, which is seeded per process), so logs of two runs compare.
    const QByteArray digest = QCryptographicHash::hash(bsdName.toUtf8(), QCryptographicHash::Sha1);
    uint64_t value = 0;
    std::memcpy(&value, digest.constData(), sizeof value);
    return value == 0 ? 1 : value;
}

uint64_t DADiskHash(const DiskDescription& disk)
{
    return DADiskHash(disk.bsdName);
}

bool DADiskEqual(const DiskDescription& a, const DiskDescription& b)
{
    return DADiskHash(a) == DADiskHash(b);
}
