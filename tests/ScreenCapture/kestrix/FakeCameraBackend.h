#pragma once

// The camera backend the tests link in place of V4L2: scripted cameras with their modes, sessions
// whose frame thread makes frames in the active mode, and connect and disconnect on demand.

#include "kestrix/CameraBackend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrix_test {

using kestrix::CameraDeviceFormat;
using kestrix::CameraFrameRateRange;
using kestrix::CameraTime;

// A range of one rate, as a discrete V4L2 interval gives: frames of numerator / denominator s.
CameraFrameRateRange FixedRange(int64_t numerator, int32_t denominator);
// Every rate from `minRate` to `maxRate` whole frames a second.
CameraFrameRateRange SpanRange(int minRate, int maxRate);
// `subtype` is four characters.
CameraDeviceFormat Mode(const char* subtype, int width, int height, std::vector<CameraFrameRateRange> ranges);

class FakeCameraDevice final : public kestrix::CameraDevice {
public:
    FakeCameraDevice(std::string name, std::string uniqueID, std::vector<CameraDeviceFormat> formats);

    std::string localizedName() const override { return m_name; }
    std::string uniqueID() const override { return m_uniqueID; }
    bool isInUseByAnotherApplication() override { return inUse; }
    bool isSuspended() override { return suspended; }
    bool isConnected() override { return connected; }
    std::vector<CameraDeviceFormat> formats() override { return m_formats; }
    bool lockForConfiguration() override;
    void unlockForConfiguration() override;
    void setActiveFormat(const CameraDeviceFormat& format) override;
    void setActiveVideoMinFrameDuration(CameraTime duration) override;
    bool activeFormat(CameraDeviceFormat* format) override;
    CameraTime activeVideoMinFrameDuration() override;
    bool isAutoWhiteBalanceSupported() override { return true; }
    void setAutoWhiteBalance() override { autoWhiteBalance = true; }
    bool isAutoExposureSupported() override { return true; }
    void setAutoExposure() override { autoExposure = true; }

    // How many hold the configuration lock now.
    int configurationHolders();

    std::atomic<bool> inUse{false};
    std::atomic<bool> suspended{false};
    std::atomic<bool> connected{true};
    std::atomic<bool> autoWhiteBalance{false};
    std::atomic<bool> autoExposure{false};
    // The session makes no frames.
    std::atomic<bool> silent{false};
    // Frames come in this subtype and size rather than the active mode's (0: the active mode).
    std::atomic<uint32_t> frameSubtype{0};
    std::atomic<int> frameWidth{0};
    std::atomic<int> frameHeight{0};

private:
    const std::string m_name;
    const std::string m_uniqueID;
    const std::vector<CameraDeviceFormat> m_formats;
    std::mutex m_lock;
    CameraDeviceFormat m_active;
    bool m_hasActive = false;
    CameraTime m_duration;
    int m_holders = 0;
};

// Frames: raw pictures filled with the frame number in every byte but a planar 4:2:0 picture's,
// whose planes hold 0x10 (Y), 0x40 (the first chroma plane stored) and 0xC0 (the second); compressed
// samples of 400 + 300 x (frame number) bytes, so that each one outgrows the last. Time stamps
// count frames of the active duration from 1, time scale 1000000.
class FakeCameraSession final : public kestrix::CameraSession {
public:
    explicit FakeCameraSession(std::shared_ptr<FakeCameraDevice> device);
    ~FakeCameraSession() override;

    std::shared_ptr<kestrix::CameraDevice> inputDevice() override;
    void removeInput() override;
    bool addOutput(kestrix::CameraFrameSink* output) override;
    void removeOutput(kestrix::CameraFrameSink* output) override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() override { return m_running; }

    size_t outputCount();

private:
    void frameLoop();

    std::mutex m_lock;
    std::shared_ptr<FakeCameraDevice> m_device;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::mutex m_outputsLock;
    std::vector<kestrix::CameraFrameSink*> m_outputs;
};

class FakeCameraBackend final : public kestrix::CameraBackend {
public:
    static FakeCameraBackend& instance();

    bool devices(std::vector<std::shared_ptr<kestrix::CameraDevice>>* devices) override;
    std::shared_ptr<kestrix::CameraSession>
    createSession(const std::shared_ptr<kestrix::CameraDevice>& device) override;
    std::unique_ptr<kestrix::CameraDeviceMonitor> createDeviceMonitor() override;

    void setDevices(std::vector<std::shared_ptr<FakeCameraDevice>> devices);
    // Adds the camera to the machine and reports it to the watching monitors.
    void connect(const std::shared_ptr<FakeCameraDevice>& device);
    // Takes the camera off the machine (disconnected) and reports it.
    void disconnect(const std::shared_ptr<FakeCameraDevice>& device);
    // The sessions made so far that are still alive, newest last.
    std::vector<std::shared_ptr<FakeCameraSession>> sessions();

    class Monitor;

private:
    void report(int event, const std::shared_ptr<FakeCameraDevice>& device);

    std::mutex m_lock;
    std::vector<std::shared_ptr<FakeCameraDevice>> m_devices;
    std::vector<std::weak_ptr<FakeCameraSession>> m_sessions;
    std::vector<Monitor*> m_monitors;
};

} // namespace kestrix_test
