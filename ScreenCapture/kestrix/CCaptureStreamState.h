#pragma once

#include "kestrix/SimpleSync.h"

#include <cstdint>

// The state every camera stream shares: the stream lock, the condition signalled on each new
// camera frame, the state (0 not initialised or stopped, 1 initialised, 2 running) and whether a
// consumer holds the frame. The fields are guarded by the stream lock.
class CCaptureStreamState {
public:
    CCaptureStreamState() = default;
    virtual ~CCaptureStreamState() = default;
    CCaptureStreamState(const CCaptureStreamState&) = delete;
    CCaptureStreamState& operator=(const CCaptureStreamState&) = delete;

protected:
    SimpleSync::CSimpleMutex m_lock;
    SimpleSync::CSimpleMutex m_unusedLock;
    SimpleSync::CSimpleCond m_frameCond;
    uint8_t m_state = 0;
    uint8_t m_frameLocked = 0;
};
