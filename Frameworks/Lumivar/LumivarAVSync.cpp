/*
 * Judges a picture by its own time first, and by its successor's only once it is due.
 */
#include "Lumivar/LumivarAVSync.h"

namespace LumivarAVSync {

Decision decide(double clock, double frameTime, std::optional<double> nextFrameTime)
{
    if (frameTime > clock + kEarlySeconds) {
        return Decision::Wait;
    }
    // At clock 1.000, pictures at 0.960 and 1.000 drop the first; with no successor known it is
    // shown, however late.
    if (nextFrameTime && *nextFrameTime <= clock + kEarlySeconds) {
        return Decision::Drop;
    }
    return Decision::Show;
}

} // namespace LumivarAVSync
