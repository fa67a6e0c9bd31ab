#pragma once

#include "ComSupport/CCritical.h"

#include <cstdint>

// Scoped lock of a CCritical: locks on construction, unlocks on destruction when still locked.
class CSingleLock {
public:
    explicit CSingleLock(CCritical* critical) : m_pCritical(critical) { Lock(); }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    void Lock()
    {
        if (m_pCritical && !m_bLocked) {
            m_pCritical->Lock();
            m_bLocked = 1;
        }
    }
    void Unlock()
    {
        if (m_pCritical && m_bLocked) {
            m_bLocked = 0;
            m_pCritical->Unlock();
        }
    }

private:
    CCritical* m_pCritical;
    int32_t m_bLocked = 0;
};
