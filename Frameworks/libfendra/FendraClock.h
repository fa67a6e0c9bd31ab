#pragma once

// The clock of every capture stage.

#include <cstdint>

// Monotonic time in nanoseconds.
uint64_t GetTimeNS();

// Sleeps until GetTimeNS() reaches `timeNS`; returns at once for a time in the past.
void SleepToNS(unsigned long long timeNS);
