/*
 * Locks a mutex with a time limit by polling: try, check the deadline, sleep, and try again.
 */
#include "kestrix/KestrixTimedLock.h"

#include <cerrno>

namespace kestrix {

namespace {

bool passed(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

void sleepTwoMilliseconds()
{
    timespec remaining{0, 2'000'000};
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}

} // namespace

int MutexTimedLock(pthread_mutex_t* mutex, const timespec* deadline)
{
    for (;;) {
        const int error = pthread_mutex_trylock(mutex);
        if (error != EBUSY) {
            return error;
        }
        // Checked only after a failed try, so a free mutex is locked even when the deadline has
        // already passed.
        if (passed(*deadline)) {
            return EBUSY;
        }
        sleepTwoMilliseconds();
    }
}

} // namespace kestrix
