#pragma once

#include "Devorin/DeviceBackend.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class IosDevice;

// iOS devices on USB, from usbmuxd's hotplug events (network devices are left out). When the
// subscription fails this backend is off, with one log line.
class IosBackend : public DeviceBackend {
public:
    ~IosBackend() override;

    void start(DeviceBackendSink* sink) override;
    void stop() override;

    // One hotplug event (the subscription calls it; public so tests can drive it).
    void deviceEvent(const QString& udid, bool added);

private:
    std::mutex m_mutex;
    DeviceBackendSink* m_sink = nullptr;
    bool m_subscribed = false;
    QHash<QString, std::shared_ptr<IosDevice>> m_devices;
};
