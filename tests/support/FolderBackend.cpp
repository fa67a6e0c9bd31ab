/*
 * Runs queued closures one at a time on a single thread, so the sink hears of changes in the order
 * they were posted. The mutex guards the queue and the busy flag and is released while a closure
 * runs, so a closure may post more work.
 */
#include "support/FolderBackend.h"

FolderBackend::~FolderBackend()
{
    stop();
}

void FolderBackend::start(DeviceBackendSink* sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = sink;
    // A second start just swaps the sink; after stop, the joined thread is replaced by a new one.
    if (!m_thread.joinable()) {
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    }
}

void FolderBackend::stop()
{
    // Joined before the mutex is taken, because run needs the mutex to finish.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_wake.notify_all();
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_busy = false;
    m_idle.notify_all();
}

void FolderBackend::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
    m_wake.notify_all();
}

void FolderBackend::attach(const std::shared_ptr<FolderDevice>& device)
{
    post([this, device] {
        if (m_sink) {
            m_sink->deviceAttached(device);
        }
    });
}

void FolderBackend::detach(const std::shared_ptr<FolderDevice>& device)
{
    post([this, device] {
        device->remove();
        if (m_sink) {
            m_sink->deviceDetached(device);
        }
    });
}

void FolderBackend::drain()
{
    std::unique_lock lock(m_mutex);
    // The busy flag covers a closure already taken off the queue. The wait ends after 30 seconds
    // even with work left.
    m_idle.wait_for(lock, std::chrono::seconds(30), [this] { return m_queue.empty() && !m_busy; });
}

void FolderBackend::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (!m_wake.wait(lock, stop, [this] { return !m_queue.empty(); })) {
            break;
        }
        auto work = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        work();
        lock.lock();
        m_busy = false;
        if (m_queue.empty()) {
            m_idle.notify_all();
        }
    }
}
