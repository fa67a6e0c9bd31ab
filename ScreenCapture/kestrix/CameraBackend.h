#pragma once

// What libkestrix needs of the machine's cameras: the device list, each device's modes and
// settings, capture sessions that deliver frames, and connect and disconnect events. The camera
// stream and manager run their algorithms against these interfaces only. libkestrix.so links the
// V4L2 implementation; the tests link a scripted one. Whoever links the core defines
// KestrixCameraBackend().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrix {

// A time of value / timescale seconds.
struct CameraTime {
    int64_t value = 0;
    int32_t timescale = 0;
};

// The frame rates a mode offers: every rate from minFrameRate to maxFrameRate, whose frame
// durations run from minFrameDuration (the fastest) to maxFrameDuration.
struct CameraFrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    CameraTime minFrameDuration;
    CameraTime maxFrameDuration;
};

// One mode of a device: a media subtype (a FourCC value of VEC_SUBTYPE, or another the device
// reports), its picture size and its frame-rate ranges.
struct CameraDeviceFormat {
    uint32_t subtype = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<CameraFrameRateRange> ranges;
};

// One delivered frame, owned by whoever holds it: `data` holds the picture in the layout of
// `subtype` with `bytesPerRow` per row (packed formats and the luma plane of planar ones), or
// one compressed sample. The presentation time is ptsValue / timeScale seconds.
struct CameraSample {
    uint32_t subtype = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t bytesPerRow = 0;
    int64_t ptsValue = 0;
    int64_t timeScale = 0;
    std::vector<uint8_t> data;
};

// Receives the frames of a session, on the session's frame thread. Implementations must not call
// back into the session from it.
class CameraFrameSink {
public:
    virtual ~CameraFrameSink() = default;
    virtual void captureOutput(std::shared_ptr<const CameraSample> sample) = 0;
};

// One camera. Any thread may call; implementations guard their own state.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    // UTF-8.
    virtual std::string localizedName() const = 0;
    // Stable across reconnection of the same camera: how connect and disconnect events are matched
    // to the listed cameras.
    virtual std::string uniqueID() const = 0;
    virtual bool isInUseByAnotherApplication() = 0;
    virtual bool isSuspended() = 0;
    virtual bool isConnected() = 0;

    // The device's modes, in the device's order.
    virtual std::vector<CameraDeviceFormat> formats() = 0;
    // Taking the lock is required around the setters; false when another holder has it.
    virtual bool lockForConfiguration() = 0;
    virtual void unlockForConfiguration() = 0;
    // `format` is one of formats(); the device takes it as near as it can.
    virtual void setActiveFormat(const CameraDeviceFormat& format) = 0;
    virtual void setActiveVideoMinFrameDuration(CameraTime duration) = 0;
    // What the device really runs; false when it cannot tell.
    virtual bool activeFormat(CameraDeviceFormat* format) = 0;
    virtual CameraTime activeVideoMinFrameDuration() = 0;
    // Automatic white balance and exposure, where the device has them.
    virtual bool isAutoWhiteBalanceSupported() = 0;
    virtual void setAutoWhiteBalance() = 0;
    virtual bool isAutoExposureSupported() = 0;
    virtual void setAutoExposure() = 0;
};

// A capture session holding one device input and any number of outputs. Delivery to an output
// may wait for locks the output's owner takes; callers of these operations therefore hold none of
// them, and removeOutput returns only once no delivery to that output is in progress.
class CameraSession {
public:
    virtual ~CameraSession() = default;

    // The device of the first input; null once the input is removed.
    virtual std::shared_ptr<CameraDevice> inputDevice() = 0;
    virtual void removeInput() = 0;
    // Outputs are not owned; an output is removed before it is destroyed. False when refused.
    virtual bool addOutput(CameraFrameSink* output) = 0;
    virtual void removeOutput(CameraFrameSink* output) = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() = 0;
};

// A camera connected (1) or disconnected (0).
struct CameraDeviceEvent {
    int event = 0;
    std::shared_ptr<CameraDevice> device;
};

// Connect and disconnect events, read by one observer thread.
class CameraDeviceMonitor {
public:
    virtual ~CameraDeviceMonitor() = default;
    // Starts watching; false when events cannot be had.
    virtual bool start() = 0;
    // Waits up to `timeoutMs` for the next event; false on time-out or after interrupt().
    virtual bool next(int timeoutMs, CameraDeviceEvent* event) = 0;
    // Wakes a next() in progress, and makes every later next() answer false at once; any thread.
    virtual void interrupt() = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // The video capture devices in the machine's order; false when the list cannot be had.
    virtual bool devices(std::vector<std::shared_ptr<CameraDevice>>* devices) = 0;
    // A session with `device` as its input; null when the input cannot be added.
    virtual std::shared_ptr<CameraSession> createSession(const std::shared_ptr<CameraDevice>& device) = 0;
    virtual std::unique_ptr<CameraDeviceMonitor> createDeviceMonitor() = 0;
};

} // namespace kestrix

// The backend of this build; lives for the process.
kestrix::CameraBackend& KestrixCameraBackend();
