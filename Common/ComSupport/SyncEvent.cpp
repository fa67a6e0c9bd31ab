/*
 * Both flags live under one mutex and a wait tests the flag itself, so a Set made before Wait is
 * not lost and a stray wake-up does not end a wait.
 */
#include "ComSupport/SyncEvent.h"

#include "ComSupport/ComTypes.h"

#include <chrono>

void SyncEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_condition.notify_all();
}

void SyncEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

void SyncEvent::SetManualReset(bool manualReset)
{
    std::lock_guard lock(m_mutex);
    m_manualReset = manualReset;
}

int SyncEvent::Wait(unsigned int milliseconds)
{
    std::unique_lock lock(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    if (milliseconds == INFINITE) {
        m_condition.wait(lock, signalled);
    } else if (!m_condition.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
        return WAIT_TIMEOUT;
    }
    // Set wakes all waiters, but on an auto-reset event the first to retake the mutex clears the
    // flag and the others wait on.
    if (!m_manualReset) {
        m_signalled = false;
    }
    return S_OK;
}
