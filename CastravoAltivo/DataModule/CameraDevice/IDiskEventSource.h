#pragma once

#include "DataModule/CameraDevice/DiskDescription.h"

#include <functional>
#include <optional>

// Where disk reports come from: udev in the application, temporary folders in tests. `start` is
// called on the disk listener's thread, which has an event loop; the source reports there (or
// from any thread: the listener hops to its own thread and waits) until `stop`, also called on
// that thread. Disks present at `start` are reported as appeared.
class IDiskEventSource {
public:
    using Handler = std::function<void(const DiskEvent&)>;
    virtual ~IDiskEventSource() = default;
    virtual void start(Handler handler) = 0;
    virtual void stop() = 0;
    // The USB device whose disk is `wholeDiskName`, or nothing for a disk on no USB device.
    // Called on the listener thread.
    virtual std::optional<UsbDeviceNames> usbDeviceForWholeDisk(const QString& wholeDiskName) = 0;
};
