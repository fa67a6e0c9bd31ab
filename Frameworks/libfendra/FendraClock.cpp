#include "libfendra/FendraClock.h"

#include <cerrno>
#include <ctime>

uint64_t GetTimeNS()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

void SleepToNS(unsigned long long timeNS)
{
    if (timeNS <= GetTimeNS()) {
        return;
    }
    timespec deadline{};
    deadline.tv_sec = time_t(timeNS / 1000000000ull);
    deadline.tv_nsec = long(timeNS % 1000000000ull);
    // An absolute deadline: a signal that cuts the sleep short only resumes it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
