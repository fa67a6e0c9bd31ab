#pragma once

#include "Devorin/DeviceBackend.h"
#include "Devorin/IMobileDeviceMgr.h"

#include <QList>

#include <memory>
#include <mutex>
#include <vector>

// The device manager over a set of backends. Devices are kept in attach order; listeners hear
// each attach and detach once, on the reporting backend's thread.
class MobileDeviceMgr : public IMobileDeviceMgr, public DeviceBackendSink {
public:
    explicit MobileDeviceMgr(std::vector<std::unique_ptr<DeviceBackend>> backends = {});
    ~MobileDeviceMgr() override;

    // Starts every backend (once).
    void start();
    // Stops and joins every backend.
    void stop();

    void addDeletegate(IMobileDeviceMgrDelegate* delegate) override;
    void removeDelegate(IMobileDeviceMgrDelegate* delegate) override;
    QList<std::shared_ptr<IMobileDevice>> getConnectDevices() const override;

    void deviceAttached(const std::shared_ptr<IMobileDevice>& device) override;
    void deviceDetached(const std::shared_ptr<IMobileDevice>& device) override;

private:
    void deliver(const std::shared_ptr<IMobileDevice>& device, bool inserted);

    std::vector<std::unique_ptr<DeviceBackend>> m_backends;
    bool m_started = false;
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<IMobileDevice>> m_devices;
    std::vector<IMobileDeviceMgrDelegate*> m_delegates;
    // Held while listeners are called, so removeDelegate can wait for a delivery in progress;
    // recursive, so a listener may remove itself from inside its call.
    std::recursive_mutex m_deliveryMutex;
};
