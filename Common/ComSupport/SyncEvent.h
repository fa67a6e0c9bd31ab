#pragma once

#include <condition_variable>
#include <mutex>

// An event guarded by its own mutex: signalled and manual-reset flags (both set after
// construction), plus a condition that wakes waiters at once when the event is set.
class SyncEvent {
public:
    SyncEvent() = default;
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Set();
    void Reset();
    void SetManualReset(bool manualReset);

    // 0 when signalled (an auto-reset event is cleared on the way out), 258 when `milliseconds`
    // pass first; 0 ms only tests the flag, 0xFFFFFFFF waits without limit.
    int Wait(unsigned int milliseconds);

private:
    std::mutex m_mutex;
    bool m_signalled = true;
    bool m_manualReset = true;
    std::condition_variable m_condition;
};
