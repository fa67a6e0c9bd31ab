#pragma once

#include "kestrix/CameraBackend.h"

#include <mutex>
#include <string>

namespace kestrix {

// One V4L2 capture node (/dev/videoN) as a camera. The node is opened on first use and kept open
// for the device's life; the session streams through the same descriptor. The configuration lock
// is the node's record priority (VIDIOC_S_PRIORITY), taken once per holder count; drivers without
// priorities always grant it.
class V4L2CameraDevice final : public CameraDevice {
public:
    V4L2CameraDevice(std::string node, std::string name, std::string uniqueID);
    ~V4L2CameraDevice() override;

    std::string localizedName() const override { return m_name; }
    std::string uniqueID() const override { return m_uniqueID; }
    // True when the node refuses buffers because another process streams from it; never for a
    // node this process streams from.
    bool isInUseByAnotherApplication() override;
    bool isSuspended() override { return false; }
    bool isConnected() override;

    std::vector<CameraDeviceFormat> formats() override;
    bool lockForConfiguration() override;
    void unlockForConfiguration() override;
    void setActiveFormat(const CameraDeviceFormat& format) override;
    void setActiveVideoMinFrameDuration(CameraTime duration) override;
    bool activeFormat(CameraDeviceFormat* format) override;
    CameraTime activeVideoMinFrameDuration() override;
    bool isAutoWhiteBalanceSupported() override;
    void setAutoWhiteBalance() override;
    bool isAutoExposureSupported() override;
    void setAutoExposure() override;

    const std::string& node() const { return m_node; }
    // The open descriptor, -1 when the node cannot be opened.
    int descriptor();

    // Nodes this process streams from, so that they are not taken for busy.
    static void markStreaming(const std::string& node, bool streaming);

private:
    // The automatic exposure menu entry the device offers, -1 for none.
    int autoExposureMode();

    const std::string m_node;
    const std::string m_name;
    const std::string m_uniqueID;
    std::mutex m_lock;
    int m_fd = -1;
    int m_configurationHolders = 0;
};

} // namespace kestrix
