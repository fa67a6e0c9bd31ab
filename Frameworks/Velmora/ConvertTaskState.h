#pragma once

#include <cstdint>

// The one state table of a conversion task. `isActive`, `isPaused` and `isStop` of a task follow
// from it: 2 and 3 are active, 1 and 4 paused, 5, 6 and 7 final.
enum ConvertTaskState : int32_t {
    ConvertTaskStateNotStarted = 0,    // created or queued
    ConvertTaskStatePausedWaiting = 1, // paused before encoding began
    ConvertTaskStateWaiting = 2,       // started: preparing
    ConvertTaskStateConverting = 3,
    ConvertTaskStatePaused = 4, // paused while converting
    ConvertTaskStateCancelled = 5,
    ConvertTaskStateFailed = 6,
    ConvertTaskStateSucceeded = 7,
};

inline bool isFinalConvertTaskState(int32_t state)
{
    return state >= ConvertTaskStateCancelled && state <= ConvertTaskStateSucceeded;
}
