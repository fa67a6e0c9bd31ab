#pragma once

#include <QRect>

#include <cstdint>

// The turbo explanation window as the Convert page asks it: an animation type, then a modal run
// over the page's window frame that answers 1 when the user turns the mode on and 0 when the
// window is closed.
class ITurboAminWindowCtrl {
public:
    virtual ~ITurboAminWindowCtrl() = default;
    virtual void setAminType(int32_t type) = 0;
    virtual int32_t showTurboWindow(const QRect& parentFrame) = 0;
};
