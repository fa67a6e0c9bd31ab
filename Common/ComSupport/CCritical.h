#pragma once

#include <pthread.h>

// A plain process-private mutex with default attributes, destroyed with its owner.
class CCritical {
public:
    CCritical() { pthread_mutex_init(&m_mutex, nullptr); }
    ~CCritical() { pthread_mutex_destroy(&m_mutex); }
    CCritical(const CCritical&) = delete;
    CCritical& operator=(const CCritical&) = delete;

    void Lock() { pthread_mutex_lock(&m_mutex); }
    void Unlock() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};
