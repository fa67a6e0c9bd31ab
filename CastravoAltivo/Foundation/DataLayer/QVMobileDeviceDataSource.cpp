/*
 * Keeps the devices known to the process and which of them is current. Devices enter through
 * addDeviceItem, singly or from addConnectedDevices, and are matched by object identity, not by
 * serial number. The public methods call each other while holding the lock, which is why the mutex
 * must be recursive.
 */
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"

#include "Devorin/IDeviceInfo.h"

#include <QMutexLocker>

QVMobileDeviceDataSource& QVMobileDeviceDataSource::share()
{
    // Lives until the process ends: device threads may still ask it while the process quits.
    static auto* source = new QVMobileDeviceDataSource;
    return *source;
}

int QVMobileDeviceDataSource::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_items.size());
}

QList<std::shared_ptr<QVMobileDeviceItem>> QVMobileDeviceDataSource::allItems() const
{
    // The caller gets its own list and can walk it without the lock, while the items in it stay
    // shared.
    QMutexLocker lock(&m_mutex);
    return m_items;
}

QList<std::shared_ptr<QVMobileDeviceItem>> QVMobileDeviceDataSource::allExceptCarItems() const
{
    QMutexLocker lock(&m_mutex);
    QList<std::shared_ptr<QVMobileDeviceItem>> out;
    for (const auto& item : m_items) {
        if (item->platform() != DevicePlatformCar) {
            out.append(item);
        }
    }
    return out;
}

std::shared_ptr<QVMobileDeviceItem>
QVMobileDeviceDataSource::findDevicesItem(const std::shared_ptr<IMobileDevice>& device) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& item : m_items) {
        // A null device matches nothing, even an item whose own device is null.
        if (device && item->mobileDevice() == device) {
            return item;
        }
    }
    return nullptr;
}

std::shared_ptr<QVMobileDeviceItem>
QVMobileDeviceDataSource::addDeviceItem(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return nullptr;
    }
    QMutexLocker lock(&m_mutex);
    // Search and append happen under one hold of the lock, so two threads adding the same device
    // get the same item.
    if (auto item = findDevicesItem(device)) {
        return item;
    }
    auto item = std::make_shared<QVMobileDeviceItem>(device);
    m_items.append(item);
    return item;
}

void QVMobileDeviceDataSource::removeDeviceItem(const std::shared_ptr<IMobileDevice>& device)
{
    QMutexLocker lock(&m_mutex);
    // This local pointer keeps the item alive after it leaves the list, for the comparison with
    // the current item.
    const auto item = findDevicesItem(device);
    if (!item) {
        return;
    }
    m_items.removeAll(item);
    if (m_curDeviceItem == item) {
        m_curDeviceItem.reset();
    }
}

std::shared_ptr<QVMobileDeviceItem>
QVMobileDeviceDataSource::addConnectedDevices(const QList<std::shared_ptr<IMobileDevice>>& devices)
{
    QMutexLocker lock(&m_mutex);
    std::shared_ptr<QVMobileDeviceItem> added;
    for (const auto& device : devices) {
        const auto item = device ? addDeviceItem(device) : nullptr;
        // Devices listed earlier count too, so the last suitable one in the argument wins. When
        // none suits, the current item stays as it was.
        if (item && !item->isiPod()) {
            added = item;
        }
    }
    if (added) {
        m_curDeviceItem = added;
    }
    return added;
}

std::shared_ptr<QVMobileDeviceItem> QVMobileDeviceDataSource::switchDeviceItem()
{
    QMutexLocker lock(&m_mutex);
    // An existing current item is kept whatever its platform; the car filter applies only to the
    // fallback.
    if (!m_curDeviceItem) {
        const auto candidates = allExceptCarItems();
        m_curDeviceItem = candidates.isEmpty() ? nullptr : candidates.first();
    }
    return m_curDeviceItem;
}

std::shared_ptr<QVMobileDeviceItem> QVMobileDeviceDataSource::curDeviceItem() const
{
    QMutexLocker lock(&m_mutex);
    return m_curDeviceItem;
}

void QVMobileDeviceDataSource::setCurDeviceItem(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    QMutexLocker lock(&m_mutex);
    // Null clears the choice, and the next switchDeviceItem then picks one again.
    m_curDeviceItem = item;
}
