/*
 * Backs the process-wide capture clock with libfendra's time functions, through one shared object
 * built on first use.
 */
#include "solvane/CaptureClock.h"

#include "libfendra/FendraClock.h"

namespace {

class SystemClock final : public CaptureClock {
public:
    uint64_t NowNS() override { return GetTimeNS(); }
    // The leading :: reaches libfendra's function; without it this method would call itself.
    void SleepToNS(uint64_t deadlineNS) override { ::SleepToNS(deadlineNS); }
};

} // namespace

CaptureClock& CaptureClock::System()
{
    static SystemClock clock;
    return clock;
}
