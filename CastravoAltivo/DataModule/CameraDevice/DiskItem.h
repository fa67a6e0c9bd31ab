#pragma once

#include "DataModule/CameraDevice/DiskDescription.h"

#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

class DiskItem;
class IDiskEventSource;

// Receiver of a disk's clip search. Not owned by the item; it must outlive the search.
class DiskItemDelegate {
public:
    virtual ~DiskItemDelegate() = default;
    // GUI thread, when the search found at least one clip.
    virtual void requestLoadDiveceVideo(const std::shared_ptr<DiskItem>& item) = 0;
    virtual QString authorizationDevicePath(const QString& path)
    {
        (void)path;
        return {};
    }
};

// One disk the listener knows: its BSD name, its volume and the USB device it sits on, and the
// clips found on its volume. Made by the listener thread; its description is replaced there and
// read from any thread, under the item's lock.
class DiskItem : public std::enable_shared_from_this<DiskItem> {
public:
    // Null for a disk without a BSD name. The USB names are read from `source` (may be null).
    static std::shared_ptr<DiskItem> diskWithDiskRef(const DiskDescription& disk, IDiskEventSource* source);

    QString bsdName() const { return m_bsdName; }
    DiskDescription diskDescription() const;
    void setDiskDescription(const DiskDescription& description);

    // A file URL, empty while the disk has no mounted volume.
    QUrl volumeURL() const;
    QString volumeName() const;
    bool isNetworkVolume() const;
    // The USB device's names; without one, the device's own vendor and model.
    QString vendorName() const;
    QString productName() const;
    // The volume path, read at the first call and kept from then on, also once the volume is gone.
    QString serialNumber();
    QImage icon() const { return {}; }
    uint64_t hash() const { return m_hash; }
    bool isEqual(const DiskItem& other) const { return m_hash == other.hash(); }
    QString description() const;

    // Searches the volume on the calling thread; at least one clip sends requestLoadDiveceVideo
    // to `delegate` on the GUI thread.
    void searchDiskVideoforDelegate(DiskItemDelegate* delegate);
    QStringList videoPathArr() const;

private:
    explicit DiskItem(const DiskDescription& disk);
    void updateDeviceInfo(IDiskEventSource* source);

    const QString m_bsdName;
    const uint64_t m_hash;
    mutable QMutex m_mutex;
    DiskDescription m_description;
    std::optional<UsbDeviceNames> m_usbNames;
    std::optional<QString> m_volumePath;
    QStringList m_videoPathArr;
    DiskItemDelegate* m_delegate = nullptr;
};
