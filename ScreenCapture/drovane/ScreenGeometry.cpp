/*
 * Picks a display and turns a crop within it into a root-window rectangle. X11ScreenSession.cpp
 * calls the functions in order: ChooseDisplay, CompleteCrop, then GrabRectangle on the completed
 * crop.
 */
#include "drovane/ScreenGeometry.h"

namespace ScreenGeometry {

DisplayBounds ChooseDisplay(const std::vector<DisplayBounds>& displays, int primary, int index)
{
    // Index -1 becomes a huge unsigned value, so it falls through to the primary display.
    if (unsigned(index) < displays.size()) {
        return displays[std::size_t(index)];
    }
    if (primary >= 0 && std::size_t(primary) < displays.size()) {
        return displays[std::size_t(primary)];
    }
    return displays.front();
}

tagRECT CompleteCrop(const tagRECT& crop, const DisplayBounds& display)
{
    if (crop.left == 0 && crop.top == 0 && crop.right == 0 && crop.bottom == 0) {
        return {0, 0, display.width - 1, display.height - 1};
    }
    return crop;
}

bool GrabRectangle(const tagRECT& completedCrop, const DisplayBounds& display, DisplayBounds* grab)
{
    const tagRECT& c = completedCrop;
    // On a 1920-wide display a right edge of 1919 passes and 1920 does not.
    if (c.left < 0 || c.top < 0 || c.right < c.left || c.bottom < c.top || c.right >= display.width ||
        c.bottom >= display.height) {
        return false;
    }
    *grab = {display.x + c.left, display.y + c.top, c.right - c.left + 1, c.bottom - c.top + 1};
    return true;
}

} // namespace ScreenGeometry
