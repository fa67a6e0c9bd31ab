#pragma once

#include "ComSupport/tagRECT.h"
#include "drovane/ScreenGeometry.h"

#include <cstdint>
#include <string>

// What a screen session reports to its owner. Called on the session's thread, one call at a time,
// never after X11ScreenSession::Stop has returned.
class ScreenSessionSink {
public:
    virtual ~ScreenSessionSink() = default;

    // The display is open and chosen; `completedCrop` is the crop within it, as grabbed.
    virtual void ScreenSessionOpened(const DisplayBounds& display, const tagRECT& completedCrop) = 0;
    // One grabbed picture: `width` x `height` pixels of 32-bit B, G, R, X, `stride` bytes a row,
    // valid for the call.
    virtual void ScreenSessionGrabbed(const uint8_t* bgrx, int stride, int width, int height) = 0;
    // The session could not start or lost its display; nothing follows but ScreenSessionEnded.
    virtual void ScreenSessionFailed(const std::wstring& reason) = 0;
    // The last call: the session's thread is done with the display.
    virtual void ScreenSessionEnded() = 0;
};
