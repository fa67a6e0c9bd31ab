#pragma once

// The stream's lock and its new-frame condition: a statically initialised pthread mutex and
// condition each, destroyed with their owner.

#include <pthread.h>

#include <cstdint>

namespace SimpleSync {

class CSimpleMutex {
public:
    CSimpleMutex() = default;
    virtual ~CSimpleMutex() { pthread_mutex_destroy(&m_mutex); }
    CSimpleMutex(const CSimpleMutex&) = delete;
    CSimpleMutex& operator=(const CSimpleMutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_mutex); }
    void Unlock() { pthread_mutex_unlock(&m_mutex); }
    pthread_mutex_t* native() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
};

class CSimpleCond {
public:
    CSimpleCond() = default;
    virtual ~CSimpleCond() { pthread_cond_destroy(&m_cond); }
    CSimpleCond(const CSimpleCond&) = delete;
    CSimpleCond& operator=(const CSimpleCond&) = delete;

    void Signal() { pthread_cond_signal(&m_cond); }
    void Broadcast() { pthread_cond_broadcast(&m_cond); }
    // Waits, with `mutex` held by the caller, up to `milliseconds` (wall clock, as the condition's
    // default clock). Returns on a signal, a spurious wake-up or the time-out alike: callers test
    // their condition again.
    void TimedWait(CSimpleMutex& mutex, int64_t milliseconds)
    {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += time_t(milliseconds / 1000);
        deadline.tv_nsec += long(milliseconds % 1000) * 1'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000;
        }
        pthread_cond_timedwait(&m_cond, mutex.native(), &deadline);
    }

private:
    pthread_cond_t m_cond = PTHREAD_COND_INITIALIZER;
};

} // namespace SimpleSync
