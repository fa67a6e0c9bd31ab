#pragma once

#include <optional>

// What the presenter does with the oldest decoded picture, given the master clock (the sound
// played, or the wall clock without sound). Seconds on the same timeline. Pure; any thread.
namespace LumivarAVSync {

enum class Decision {
    Wait, // not due yet: keep showing the current picture
    Show, // due now
    Drop, // late, and the picture after it is due as well: skip it
};

// Pictures up to this much ahead of the clock count as due (half a presenter tick).
inline constexpr double kEarlySeconds = 0.004;

Decision decide(double clock, double frameTime, std::optional<double> nextFrameTime);

} // namespace LumivarAVSync
