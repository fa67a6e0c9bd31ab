/*
 * Setter and waiter meet on a flag kept under the mutex, with the condition used only to wake the
 * waiter early. The constructor records whether each primitive came up; the operations refuse to
 * touch them otherwise, and the destructor destroys just what was initialised.
 */
#include "ComSupport/posix_event.h"

#include "ComSupport/ComTypes.h"

#include <ctime>

posix_event::posix_event(int initiallySignalled, int manualReset)
    : m_manualReset(manualReset ? 1 : 0), m_signalled(initiallySignalled ? 1 : 0)
{
    pthread_condattr_t attributes;
    m_condResult = pthread_condattr_init(&attributes);
    if (m_condResult == 0) {
        // Must be the clock that wait() reads for its deadline, as pthread_cond_timedwait compares
        // against the condition's own clock.
        m_condResult = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        if (m_condResult == 0) {
            m_condResult = pthread_cond_init(&m_cond, &attributes);
        }
        pthread_condattr_destroy(&attributes);
    }
    m_mutexResult = pthread_mutex_init(&m_mutex, nullptr);
}

posix_event::~posix_event()
{
    if (m_condResult == 0) {
        pthread_cond_destroy(&m_cond);
    }
    if (m_mutexResult == 0) {
        pthread_mutex_destroy(&m_mutex);
    }
}

int posix_event::set()
{
    if (!initialised()) {
        return S_FALSE;
    }
    pthread_mutex_lock(&m_mutex);
    m_signalled = 1;
    pthread_mutex_unlock(&m_mutex);
    pthread_cond_signal(&m_cond);
    return S_OK;
}

int posix_event::reset()
{
    if (!initialised()) {
        return S_FALSE;
    }
    pthread_mutex_lock(&m_mutex);
    m_signalled = 0;
    pthread_mutex_unlock(&m_mutex);
    return S_OK;
}

int posix_event::wait(unsigned int milliseconds)
{
    if (!initialised()) {
        return S_FALSE;
    }
    timespec deadline{};
    if (milliseconds != INFINITE) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
        // tv_nsec must stay below one second or the timed wait fails as invalid. 1500 ms from 10.7
        // s gives 11 s and 1,200,000,000 ns, carried to 12 s and 200,000,000 ns.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    pthread_mutex_lock(&m_mutex);
    while (!m_signalled) {
        const int result = milliseconds == INFINITE ? pthread_cond_wait(&m_cond, &m_mutex)
                                                    : pthread_cond_timedwait(&m_cond, &m_mutex, &deadline);
        // A signal that arrives just as the time runs out still counts, because the flag is read
        // again under the mutex.
        if (result != 0 && !m_signalled) {
            pthread_mutex_unlock(&m_mutex);
            return WAIT_TIMEOUT;
        }
    }
    if (!m_manualReset) {
        m_signalled = 0;
    }
    pthread_mutex_unlock(&m_mutex);
    return S_OK;
}
