#pragma once

#include <QString>

#include <memory>

class IMobileDevice;

// Connection callbacks of one device (`IMobileDevice::setDeviceDelegate`). Called on the device
// layer's threads; every message is optional. The device does not own its delegate: a delegate
// clears itself (setDeviceDelegate(nullptr)) before it goes away.
class MobileDeviceDelegate {
public:
    virtual ~MobileDeviceDelegate() = default;

    virtual void mobileDeviceBeginConnected(const std::shared_ptr<IMobileDevice>& /*device*/) {}
    virtual void mobileDeviceConnected(const std::shared_ptr<IMobileDevice>& /*device*/) {}
    // Every `connect` ends with this, connected or not (`connectionStatus` says which).
    virtual void mobileDeviceEndConnected(const std::shared_ptr<IMobileDevice>& /*device*/) {}
    virtual void mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& /*device*/) {}
    virtual void mobileDeviceEnteredRestoreMode(const std::shared_ptr<IMobileDevice>& /*device*/) {}
    virtual void mobileDeviceLeavedRestoreMode(const std::shared_ptr<IMobileDevice>& /*device*/) {}
    virtual void mobileDeviceConnectionStepChanged(const std::shared_ptr<IMobileDevice>& /*device*/,
                                                   const QString& /*notification*/)
    {
    }
    // True asks the device to keep its screen on while connected.
    virtual bool mobileDevicePreventScreenOff(const std::shared_ptr<IMobileDevice>& /*device*/) { return false; }
};
