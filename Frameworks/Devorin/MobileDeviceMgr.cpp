/*
 * Keeps one list of attached devices fed by several backends and passes each change on to the
 * registered listeners. A backend reports through deviceAttached or deviceDetached, which update
 * the list under m_mutex and call deliver once that mutex is released. deliver takes
 * m_deliveryMutex first and m_mutex second, and removeDelegate keeps the same order, so the two
 * cannot deadlock.
 */
#include "Devorin/MobileDeviceMgr.h"

#include "Devorin/IMobileDevice.h"

#include <algorithm>

MobileDeviceMgr::MobileDeviceMgr(std::vector<std::unique_ptr<DeviceBackend>> backends) : m_backends(std::move(backends))
{
}

MobileDeviceMgr::~MobileDeviceMgr()
{
    stop();
}

void MobileDeviceMgr::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started) {
            return;
        }
        m_started = true;
    }
    // Runs without m_mutex, because a backend that reports a device from inside start would
    // otherwise block on it.
    for (const auto& backend : m_backends) {
        backend->start(this);
    }
}

void MobileDeviceMgr::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_started) {
            return;
        }
        m_started = false;
    }
    for (const auto& backend : m_backends) {
        backend->stop();
    }
}

void MobileDeviceMgr::addDeletegate(IMobileDeviceMgrDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) {
        m_delegates.push_back(delegate);
    }
}

void MobileDeviceMgr::removeDelegate(IMobileDeviceMgrDelegate* delegate)
{
    // Waits for a delivery running on another thread, so that no such call is still using the
    // listener once this returns.
    std::lock_guard delivery(m_deliveryMutex);
    std::lock_guard lock(m_mutex);
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

QList<std::shared_ptr<IMobileDevice>> MobileDeviceMgr::getConnectDevices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

void MobileDeviceMgr::deviceAttached(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_devices.contains(device)) {
            return;
        }
        m_devices.append(device);
    }
    deliver(device, true);
}

void MobileDeviceMgr::deviceDetached(const std::shared_ptr<IMobileDevice>& device)
{
    {
        std::lock_guard lock(m_mutex);
        // A device that is not listed, null included, ends here, so listeners hear a removal only
        // for a recorded attach.
        if (!m_devices.removeOne(device)) {
            return;
        }
    }
    deliver(device, false);
}

void MobileDeviceMgr::deliver(const std::shared_ptr<IMobileDevice>& device, bool inserted)
{
    std::lock_guard delivery(m_deliveryMutex);
    std::vector<IMobileDeviceMgrDelegate*> delegates;
    {
        std::lock_guard lock(m_mutex);
        // A copy, because a listener may add or remove listeners during the loop; one added now
        // first hears the next change.
        delegates = m_delegates;
    }
    for (IMobileDeviceMgrDelegate* delegate : delegates) {
        {
            // Skip one removed by an earlier listener of this same delivery.
            std::lock_guard lock(m_mutex);
            if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) {
                continue;
            }
        }
        if (inserted) {
            delegate->mobileDeviceInserted(device);
        } else {
            delegate->mobileDeviceRemoved(device);
        }
    }
}
