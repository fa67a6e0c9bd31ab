#pragma once

#include <cstdint>

// The time source of an encode filter: libfendra's monotonic clock and absolute-deadline sleep,
// unless a test gives a clock of its own. Called from the filter's worker thread and from the
// controlling thread (Pause, Resume, Abort), so implementations are thread-safe.
class CaptureClock {
public:
    virtual ~CaptureClock() = default;

    // Nanoseconds on a monotonic scale.
    virtual uint64_t NowNS() = 0;
    // Returns once NowNS() has reached `deadlineNS`; at once for a time in the past.
    virtual void SleepToNS(uint64_t deadlineNS) = 0;

    // GetTimeNS and SleepToNS; lives for the process.
    static CaptureClock& System();
};
