#pragma once

#include <pthread.h>

#include <cstdint>

// An event on a mutex and a condition that measures its waits on the monotonic clock. Fields in
// order: manual-reset flag, signalled flag, the condition with its initialisation result, the mutex
// with its initialisation result. An event whose mutex or condition failed to initialise answers
// every operation with 1 and never blocks. Each event has a single waiter.
class posix_event {
public:
    // (initially signalled, manual reset); the capture stages use (0, 0).
    posix_event(int initiallySignalled, int manualReset);
    ~posix_event();
    posix_event(const posix_event&) = delete;
    posix_event& operator=(const posix_event&) = delete;

    // 0, or 1 when the event failed to initialise. set() wakes the waiter.
    int set();
    int reset();

    // 0 when signalled (an auto-reset event is then cleared); 258 when the time runs out or the
    // wait fails; 1 when not initialised. 0xFFFFFFFF waits without limit. A spurious wake-up is
    // never taken for a signal, and a change of the wall clock neither stretches nor cuts the wait.
    int wait(unsigned int milliseconds);

private:
    bool initialised() const { return m_condResult == 0 && m_mutexResult == 0; }

    int32_t m_manualReset;
    int32_t m_signalled;
    pthread_cond_t m_cond;
    int32_t m_condResult;
    pthread_mutex_t m_mutex;
    int32_t m_mutexResult;
};
