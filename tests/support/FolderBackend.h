#pragma once

#include "support/FolderDevice.h"

#include "Devorin/DeviceBackend.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A device backend for tests: folder phones attach and detach on a thread of the backend's own,
// as the real backends report from their monitor threads. `attach` and `detach` queue the change
// and return; `drain` waits until everything queued was reported.
class FolderBackend : public DeviceBackend {
public:
    FolderBackend() = default;
    ~FolderBackend() override;

    void start(DeviceBackendSink* sink) override;
    void stop() override;

    void attach(const std::shared_ptr<FolderDevice>& device);
    // The device is marked removed (its delegate hears it) and then reported gone.
    void detach(const std::shared_ptr<FolderDevice>& device);
    // Runs `work` on the backend's thread, after what is queued.
    void post(std::function<void()> work);
    void drain();

private:
    void run(std::stop_token stop);

    DeviceBackendSink* m_sink = nullptr;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    std::jthread m_thread;
};
