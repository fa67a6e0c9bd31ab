/*
 * Runs a thread that waits for camera connect and disconnect events and passes them to the
 * callback in the caller's record, if one is set. A successful start returns once the stage is 1;
 * stop sets the flag, interrupts the wait and joins the thread. The flag is both the request to
 * end and the report of a failed start.
 */
#include "kestrix/CMyDeviceObserver.h"

#include "kestrix/CCameraCaptureStream.h"

#include <chrono>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
// How long the observer waits for an event at a time; stop wakes it earlier.
constexpr int kEventWaitMs = 1000;

} // namespace

CMyDeviceObserver::CMyDeviceObserver(cb_param* record) : cbp(record) {}

CMyDeviceObserver::~CMyDeviceObserver()
{
    stop();
}

bool CMyDeviceObserver::start()
{
    // A thread that failed to watch has ended at stage 0 but is still joinable, so stop() must
    // come before another start().
    if (m_stage.load() != 0 || m_thread.joinable()) {
        return false;
    }
    stopFlag = false;
    m_thread = std::thread(&CMyDeviceObserver::threadMain, this);
    while (m_stage.load() == 0 && !stopFlag.load()) {
        std::this_thread::sleep_for(kPollInterval);
    }
    return !stopFlag.load();
}

void CMyDeviceObserver::stop()
{
    stopFlag = true;
    {
        std::lock_guard guard(m_monitorLock);
        if (m_monitor) {
            m_monitor->interrupt();
        }
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CMyDeviceObserver::threadMain()
{
    std::unique_ptr<kestrix::CameraDeviceMonitor> monitor = KestrixCameraBackend().createDeviceMonitor();
    if (!monitor || !monitor->start()) {
        // Nothing to watch: start() learns it from the stop flag.
        stopFlag = true;
        return;
    }
    {
        std::lock_guard guard(m_monitorLock);
        m_monitor = monitor.get();
    }
    m_stage = 1;
    while (!stopFlag.load()) {
        kestrix::CameraDeviceEvent event;
        if (monitor->next(kEventWaitMs, &event)) {
            handle(event);
        }
    }
    m_stage = 2;
    {
        // Cleared before the monitor is destroyed, so stop() cannot interrupt a dead object.
        std::lock_guard guard(m_monitorLock);
        m_monitor = nullptr;
    }
    monitor.reset();
    m_stage = 3;
    m_stage = 0;
}

void CMyDeviceObserver::handle(const kestrix::CameraDeviceEvent& event)
{
    cb_param record;
    {
        // Copied so that the lock is free again below: IsListedCamera takes the same non-recursive
        // mutex, and the callback may call the manager.
        std::lock_guard guard(CCameraCaptureStream::ListLock());
        record = *cbp;
    }
    if (!record.callback || !event.device) {
        return;
    }
    event.device->unlockForConfiguration();
    const bool listed = CCameraCaptureStream::IsListedCamera(event.device->uniqueID());
    record.callback(record.parameter, event.event, 0, listed ? 1 : 0);
}
