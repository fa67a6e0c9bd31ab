#pragma once

#include <cstdint>

class CustomSliderBar;

// The listener of a CustomSliderBar; every message is optional. Called on the GUI thread, from
// the bar's mouse handling (or from whoever sends the bar a trim change).
class CustomSliderBarDelegate {
public:
    virtual ~CustomSliderBarDelegate() = default;

    // The user clicked or dragged to `pos`.
    virtual void CustomSliderBarChangePosValue(CustomSliderBar* bar, int64_t pos)
    {
        (void)bar;
        (void)pos;
    }
    // true when a drag starts (with the position of the press), false when it ends (with the last).
    virtual void CustomSliderBarDragStateChanged(CustomSliderBar* bar, bool dragging, int64_t pos)
    {
        (void)bar;
        (void)dragging;
        (void)pos;
    }
    virtual void CustomSliderBarTrimChanged(CustomSliderBar* bar) { (void)bar; }
};
