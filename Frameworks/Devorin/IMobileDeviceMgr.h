#pragma once

#include <QList>

#include <memory>

class IMobileDevice;

// Told of devices that appear and go away. Called on the device layer's threads, never while the
// manager holds its lock; the listener must not wait there for the GUI thread.
class IMobileDeviceMgrDelegate {
public:
    virtual ~IMobileDeviceMgrDelegate() = default;

    virtual void mobileDeviceInserted(const std::shared_ptr<IMobileDevice>& device) = 0;
    virtual void mobileDeviceRemoved(const std::shared_ptr<IMobileDevice>& device) = 0;
};

// The attached devices and their listeners. Any thread.
class IMobileDeviceMgr {
public:
    virtual ~IMobileDeviceMgr() = default;

    // Listeners are not owned; each is added once. After `removeDelegate` returns the listener
    // is never called again (a delivery under way on another thread is waited for), so a
    // listener removes itself in its destructor. Removing from inside a callback is allowed.
    virtual void addDeletegate(IMobileDeviceMgrDelegate* delegate) = 0;
    virtual void removeDelegate(IMobileDeviceMgrDelegate* delegate) = 0;
    // The attached devices, in the order they appeared.
    virtual QList<std::shared_ptr<IMobileDevice>> getConnectDevices() const = 0;
};
