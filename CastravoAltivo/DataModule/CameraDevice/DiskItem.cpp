/*
 * Holds what is known of one disk and searches its volume for clips. The name and hash are fixed
 * at construction, while the description can be replaced later, so the accessors copy their values
 * out under m_mutex. A search reads the volume path, collects clips from the usual camcorder
 * folders, stores the list and then queues one message to the delegate.
 */
#include "DataModule/CameraDevice/DiskItem.h"

#include "DataModule/CameraDevice/ClipSearch.h"
#include "DataModule/CameraDevice/DADiskHash.h"
#include "DataModule/CameraDevice/IDiskEventSource.h"

#include <QLoggingCategory>
#include <QObject>

Q_LOGGING_CATEGORY(lcDiskItem, "castravo.camera.disk")

std::shared_ptr<DiskItem> DiskItem::diskWithDiskRef(const DiskDescription& disk, IDiskEventSource* source)
{
    // Every nameless disk would hash to 0 and so compare equal to the others.
    if (disk.bsdName.isEmpty()) {
        return nullptr;
    }
    std::shared_ptr<DiskItem> item(new DiskItem(disk));
    // Runs before the item is shared with any other thread, which is why updateDeviceInfo takes no
    // lock.
    item->updateDeviceInfo(source);
    return item;
}

DiskItem::DiskItem(const DiskDescription& disk) : m_bsdName(disk.bsdName), m_hash(DADiskHash(disk)), m_description(disk)
{
}

void DiskItem::updateDeviceInfo(IDiskEventSource* source)
{
    m_usbNames.reset();
    // The whole disk is the device tree's parent of the partition; a name cut to length would
    // miss sdb10, nvme0n1p1 and mmcblk0p1.
    const QString wholeDisk = m_description.wholeDiskName.isEmpty() ? m_bsdName : m_description.wholeDiskName;
    // Without a source m_usbNames stays empty, and vendorName() and productName() fall back to the
    // device's own strings.
    if (source) {
        m_usbNames = source->usbDeviceForWholeDisk(wholeDisk);
    }
}

DiskDescription DiskItem::diskDescription() const
{
    QMutexLocker lock(&m_mutex);
    return m_description;
}

void DiskItem::setDiskDescription(const DiskDescription& description)
{
    QMutexLocker lock(&m_mutex);
    m_description = description;
}

QUrl DiskItem::volumeURL() const
{
    QMutexLocker lock(&m_mutex);
    return m_description.volumePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_description.volumePath);
}

QString DiskItem::volumeName() const
{
    QMutexLocker lock(&m_mutex);
    return m_description.volumeName;
}

bool DiskItem::isNetworkVolume() const
{
    QMutexLocker lock(&m_mutex);
    return m_description.isNetworkVolume;
}

QString DiskItem::vendorName() const
{
    QMutexLocker lock(&m_mutex);
    return m_usbNames ? m_usbNames->vendorName : m_description.deviceVendor;
}

QString DiskItem::productName() const
{
    QMutexLocker lock(&m_mutex);
    return m_usbNames ? m_usbNames->productName : m_description.deviceModel;
}

QString DiskItem::serialNumber()
{
    QMutexLocker lock(&m_mutex);
    // The first call fixes the value, even an empty one, so call this once the volume is mounted.
    // If the path was /media/cam then, that is still returned after an unmount has emptied the
    // description.
    if (!m_volumePath) {
        m_volumePath = m_description.volumePath;
    }
    qCInfo(lcDiskItem, "volumeURL path = %s", qUtf8Printable(*m_volumePath));
    return *m_volumePath;
}

QString DiskItem::description() const
{
    return QStringLiteral("<DiskItem 0x%1 %2>").arg(quintptr(this), 0, 16).arg(m_bsdName);
}

QStringList DiskItem::videoPathArr() const
{
    QMutexLocker lock(&m_mutex);
    return m_videoPathArr;
}

void DiskItem::searchDiskVideoforDelegate(DiskItemDelegate* delegate)
{
    // volumeURL() takes m_mutex itself, and the mutex is not recursive, so it must be called
    // before the lock below. The slow walk over the disk also runs unlocked and does not hold up
    // readers.
    const QUrl volume = volumeURL();
    const QStringList roots =
        volume.isEmpty()
            ? QStringList()
            : ClipSearch::existingRoots(volume.toLocalFile(), {QStringLiteral("AVCHD"), QStringLiteral("PRIVATE/AVCHD"),
                                                               QStringLiteral("DCIM"), QStringLiteral("AVF_INFO/AVCHD"),
                                                               QStringLiteral("MP_ROOT")});
    const QStringList clips = ClipSearch::collect(roots);
    {
        // The new list replaces the earlier one even when it is empty, and it is in place before
        // the delegate is told, so videoPathArr() already returns it there.
        QMutexLocker lock(&m_mutex);
        m_videoPathArr = clips;
        m_delegate = delegate;
    }
    if (clips.isEmpty() || !delegate) {
        return;
    }
    // The captured pointer keeps the item alive until the queued call has run, even if the
    // listener drops the disk meanwhile.
    std::shared_ptr<DiskItem> self = shared_from_this();
    // The cast finds a delegate that is also a QObject, whose destruction cancels the call. Any
    // other delegate must stay alive until the call has run.
    ClipSearch::deliverOnMainThread(dynamic_cast<QObject*>(delegate),
                                    [self, delegate] { delegate->requestLoadDiveceVideo(self); });
}
