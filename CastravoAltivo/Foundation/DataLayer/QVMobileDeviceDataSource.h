#pragma once

#include "Foundation/DataLayer/QVMobileDeviceItem.h"

#include <QList>
#include <QRecursiveMutex>

#include <memory>

class IMobileDevice;

// The process's list of known devices, at most one item per device object, and the current one.
// Every operation holds the list's (recursive) lock for its whole run; any thread.
class QVMobileDeviceDataSource {
public:
    static QVMobileDeviceDataSource& share();

    // A list of its own (tests); the application uses `share`.
    QVMobileDeviceDataSource() = default;
    QVMobileDeviceDataSource(const QVMobileDeviceDataSource&) = delete;
    QVMobileDeviceDataSource& operator=(const QVMobileDeviceDataSource&) = delete;

    int count() const;
    QList<std::shared_ptr<QVMobileDeviceItem>> allItems() const;
    // The items of devices that are not car devices (platform 48), in list order.
    QList<std::shared_ptr<QVMobileDeviceItem>> allExceptCarItems() const;
    std::shared_ptr<QVMobileDeviceItem> findDevicesItem(const std::shared_ptr<IMobileDevice>& device) const;
    // The device's item, made and appended when there is none.
    std::shared_ptr<QVMobileDeviceItem> addDeviceItem(const std::shared_ptr<IMobileDevice>& device);
    // Lists every attached device (an item each) and makes the last one listed that is not a music
    // player the current item; answers it, or null when there is none.
    std::shared_ptr<QVMobileDeviceItem> addConnectedDevices(const QList<std::shared_ptr<IMobileDevice>>& devices);
    // Drops the device's item (clearing the current item when it was that one).
    void removeDeviceItem(const std::shared_ptr<IMobileDevice>& device);
    // The current item; without one, the first item that is not a car device becomes current.
    std::shared_ptr<QVMobileDeviceItem> switchDeviceItem();
    std::shared_ptr<QVMobileDeviceItem> curDeviceItem() const;
    void setCurDeviceItem(const std::shared_ptr<QVMobileDeviceItem>& item);

private:
    mutable QRecursiveMutex m_mutex;
    QList<std::shared_ptr<QVMobileDeviceItem>> m_items;
    std::shared_ptr<QVMobileDeviceItem> m_curDeviceItem;
};
