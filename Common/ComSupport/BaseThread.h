#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>

class SyncEvent;

// Base of every capture stage that owns a worker thread. The controlling thread calls Start,
// Abort and Wait; the worker runs svc(), whose loop ends when the stop event is set. State:
// 0 not started, 1 running, 2 suspended, 3 ended. State and suspend count are written by one
// thread and read by the other, so they are atomic.
//
// A derived class must stop and wait for its thread in its own destructor (or Close) when svc()
// uses its members: the base destructor runs after they are gone.
class BaseThread {
public:
    BaseThread();
    // Aborts the thread, waits for it without limit and joins it exactly once.
    virtual ~BaseThread();
    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;

    // The worker's body. The default loops until the stop event is set.
    virtual int svc();

    // 1 when a thread was started; 0 when one is running or suspended, or cannot be created.
    int Start();
    // Asks svc() to end: sets the stop event. 1 when the thread was running or suspended, else 0.
    int Abort();
    // Waits up to `milliseconds` (0xFFFFFFFF: without limit) for svc() to return, then joins.
    // 258 when the time runs out (nothing joined); 0 otherwise, at once when not running.
    int Wait(unsigned int milliseconds);

    int32_t State() const { return m_state.load(); }

    static void* thread_func(void* self);

protected:
    SyncEvent* StopEvent() const { return m_stopEvent.get(); }

private:
    void JoinThread();

    std::unique_ptr<pthread_t> m_thread; // null when no thread is left to join
    std::unique_ptr<SyncEvent> m_stopEvent;
    std::unique_ptr<SyncEvent> m_exitEvent;
    std::atomic<int32_t> m_suspendCount{0};
    std::atomic<int32_t> m_state{0};
};
