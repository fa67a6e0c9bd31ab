#pragma once

// libkestrix's timed mutex lock. It keeps a private name: exported as the C library's own
// pthread_mutex_timedlock it would replace that function for every library of the process.

#include <pthread.h>
#include <time.h>

namespace kestrix {

// Tries `mutex` every 2 ms (sleeps cut short by a signal are resumed) until `deadline`, an
// absolute CLOCK_REALTIME time, has passed. 0 once locked; 16 (EBUSY) when the time ran out; any
// other error of pthread_mutex_trylock as it is.
int MutexTimedLock(pthread_mutex_t* mutex, const timespec* deadline);

} // namespace kestrix
