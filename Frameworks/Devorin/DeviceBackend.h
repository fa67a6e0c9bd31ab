#pragma once

#include <memory>

class IMobileDevice;

// Where a backend reports devices (the manager). Any thread.
class DeviceBackendSink {
public:
    virtual ~DeviceBackendSink() = default;

    virtual void deviceAttached(const std::shared_ptr<IMobileDevice>& device) = 0;
    virtual void deviceDetached(const std::shared_ptr<IMobileDevice>& device) = 0;
};

// One way of finding devices (adb, usbmuxd, a test's folder). Owned by the manager, which starts
// it once and stops it before it goes.
class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    // Begins reporting to `sink` (not owned; it outlives the backend's run). A backend whose tool
    // or service is missing logs one line and reports nothing.
    virtual void start(DeviceBackendSink* sink) = 0;
    // Stops reporting and joins the backend's threads.
    virtual void stop() = 0;
};
