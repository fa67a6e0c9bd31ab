#pragma once

#include "Devorin/IDeviceInfo.h"
#include "Devorin/IDeviceStorageInfos.h"
#include "Devorin/IFileManager.h"
#include "Devorin/IMediaManager.h"

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

class MobileDeviceDelegate;

// `connectionStatus` values.
enum DeviceConnectionStatus : uint64_t {
    DeviceConnectionNone = 0, // attached, not connected (the start of every device)
    DeviceConnectionConnecting = 3,
    DeviceConnectionConnected = 4,
    DeviceConnectionAsleep = 5,
    DeviceConnectionNotAuthorized = 6,
    DeviceConnectionPasscodeRequired = 7,
};

// One attached phone or tablet; one object per physical device, stable while it is attached, and
// shared through std::shared_ptr. Any thread; `connect` and the loads block.
class IMobileDevice {
public:
    // `connectPrepareCheck` when every preparation check passed.
    static constexpr uint64_t kAllPrepareChecksPassed = 15;

    virtual ~IMobileDevice() = default;

    virtual uint64_t connectionStatus() const = 0;
    virtual uint64_t connectPrepareCheck() const = 0;
    virtual bool IsDeviceRemoved() const = 0;
    bool IsOnline() const { return connectionStatus() == DeviceConnectionConnected; }
    // One blocking connection attempt; the delegate hears its begin and end.
    virtual void connect() = 0;
    // Not owned; null clears it.
    virtual void setDeviceDelegate(MobileDeviceDelegate* delegate) = 0;
    // Calls `handler` with `userState` (on the device layer's thread) once the device is ready
    // for another attempt, for example when the user authorised the computer; `handler` answers
    // true when it is done waiting. `kind` 2 waits for authorisation.
    virtual void waitReady(int32_t kind, const std::any& userState,
                           std::function<bool(const std::any& userState)> handler) = 0;

    virtual uint64_t OSPlatform() const = 0;
    virtual std::shared_ptr<IDeviceInfo> deviceInfo() const = 0;
    virtual std::shared_ptr<ILoadable> deviceStatistics() const = 0;
    virtual std::shared_ptr<IMediaManager> musicManager() const = 0;
    virtual std::shared_ptr<IMediaManager> videoManager() const = 0;
    virtual std::shared_ptr<IMediaManager> photoManager() const = 0;
    virtual std::shared_ptr<IFileManager> fileManager() const = 0;
    virtual std::shared_ptr<IDeviceStorageInfos> deviceStorageInfos() const = 0;

    // How new files are written (1 or 2; the meaning is the backend's).
    virtual uint64_t WriteSDCardStyle() const = 0;
    virtual void setWriteSDCardStyle(uint64_t style) = 0;
};

// A device whose connection attempt can be cut short. Found with dynamic_cast.
class ICancelConnect {
public:
    virtual ~ICancelConnect() = default;

    virtual void cancelConnect() = 0;
};

// A device with one media library for every kind, used for transactions. Found with dynamic_cast.
class IMediaManagerProvider {
public:
    virtual ~IMediaManagerProvider() = default;

    virtual std::shared_ptr<IMediaManager> mediaManager() const = 0;
};
