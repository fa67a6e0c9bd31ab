#pragma once

#include "kestrix/CameraBackend.h"
#include "kestrix/V4L2CameraDevice.h"

#include <linux/videodev2.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrix {

// A capture session on one V4L2 node: memory-mapped streaming on a frame thread of its own, which
// hands each frame, copied out of the driver's buffer, to every output. Time stamps are the
// driver's, in microseconds (time scale 1000000).
class V4L2CameraSession final : public CameraSession {
public:
    explicit V4L2CameraSession(std::shared_ptr<V4L2CameraDevice> device);
    ~V4L2CameraSession() override;

    std::shared_ptr<CameraDevice> inputDevice() override;
    // Stops streaming first.
    void removeInput() override;
    bool addOutput(CameraFrameSink* output) override;
    void removeOutput(CameraFrameSink* output) override;
    // Starts streaming in the node's current mode; isRunning() tells whether it did.
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() override;

private:
    struct MappedBuffer {
        void* start = nullptr;
        size_t length = 0;
    };

    bool startStreaming(int fd);
    void releaseBuffers(int fd);
    // Ends the frame loop and gives the buffers back; with m_lock held.
    void stopLocked();
    void frameLoop(int fd);
    void deliver(int fd, const v4l2_buffer& buffer);

    std::mutex m_lock; // the input, the buffers and the running state
    std::shared_ptr<V4L2CameraDevice> m_device;
    std::vector<MappedBuffer> m_buffers;
    v4l2_pix_format m_format{};
    std::thread m_thread;
    int m_wake = -1; // eventfd that ends the frame loop
    std::atomic<bool> m_running{false};

    std::mutex m_outputsLock; // held while frames are delivered
    std::vector<CameraFrameSink*> m_outputs;
};

} // namespace kestrix
