#pragma once

#include "kestrix/CSContext.h"
#include "kestrix/CameraBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Reports cameras connected (event 1) and disconnected (event 0) to the callback of a cb_param,
// with value 0 and flag 1 when the camera is in the camera list, else 0.
//
// Threads: start and stop are called from the manager's thread. The events are read, and the
// callback is called, on the observer's own thread: a library without an application event loop
// has no main queue to deliver them on. The callback runs without any lock of the library held, so
// it may call the manager (Refresh, GetCaptureInfo); it must not release the manager's last
// reference, which waits for this thread to end.
class CMyDeviceObserver {
public:
    // initWith: the record stays the caller's and outlives the observer; it is read under
    // CCameraCaptureStream::ListLock().
    explicit CMyDeviceObserver(cb_param* cbp);
    ~CMyDeviceObserver();
    CMyDeviceObserver(const CMyDeviceObserver&) = delete;
    CMyDeviceObserver& operator=(const CMyDeviceObserver&) = delete;

    // Starts the observer thread and waits until it watches; false when already started or when
    // events cannot be watched.
    bool start();
    // Ends the observer thread and waits for it.
    void stop();

    // 0 idle, 1 observing, 2 leaving, 3 observers removed.
    int32_t stage() const { return m_stage.load(); }

private:
    void threadMain();
    void handle(const kestrix::CameraDeviceEvent& event);

    std::atomic<int32_t> m_stage{0};
    std::atomic<bool> stopFlag{false};
    cb_param* cbp;
    std::mutex m_monitorLock;
    kestrix::CameraDeviceMonitor* m_monitor = nullptr; // while the thread watches
    std::thread m_thread;
};
