#pragma once

#include "kestrix/CameraBackend.h"

#include <libudev.h>

#include "ComSupport/CHandle.h"

#include <string>

namespace kestrix {

using UdevPtr = CHandle<udev, udev_unref>;
using UdevDevicePtr = CHandle<udev_device, udev_device_unref>;

// The camera a udev "video4linux" device stands for: its node, its name (the driver's card name,
// or the udev product name when the node cannot be asked) and its unique id (the /dev/v4l/by-id
// link, else ID_PATH, else the node). Null for a node that is not a video capture node.
std::shared_ptr<CameraDevice> CameraOfUdevDevice(udev_device* device, bool askNode);

// Connect and disconnect events of video capture nodes from a udev monitor on "video4linux".
class V4L2DeviceMonitor final : public CameraDeviceMonitor {
public:
    V4L2DeviceMonitor();
    ~V4L2DeviceMonitor() override;

    bool start() override;
    bool next(int timeoutMs, CameraDeviceEvent* event) override;
    void interrupt() override;

private:
    UdevPtr m_udev;
    CHandle<udev_monitor, udev_monitor_unref> m_monitor;
    int m_wake = -1;
};

} // namespace kestrix
