#pragma once

#include "kestrix/CameraBackend.h"

namespace kestrix {

// The machine's V4L2 video capture nodes, found through udev, in udev's order.
class V4L2CameraBackend final : public CameraBackend {
public:
    bool devices(std::vector<std::shared_ptr<CameraDevice>>* devices) override;
    std::shared_ptr<CameraSession> createSession(const std::shared_ptr<CameraDevice>& device) override;
    std::unique_ptr<CameraDeviceMonitor> createDeviceMonitor() override;
};

} // namespace kestrix
