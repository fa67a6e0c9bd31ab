#pragma once

// Which part of the X screen the source grabs: the display chosen by index, and the crop within it.

#include "ComSupport/tagRECT.h"

#include <vector>

struct DisplayBounds {
    int x = 0; // root coordinates, pixels
    int y = 0;
    int width = 0;
    int height = 0;
};

namespace ScreenGeometry {

// The display an index asks for: the index'th of `displays` when the index, taken as unsigned, is
// below their count; else the primary one (`primary`, an index into `displays`), else the first.
// `displays` must not be empty.
DisplayBounds ChooseDisplay(const std::vector<DisplayBounds>& displays, int primary, int index);

// The crop completed for `display`: an all-zero crop is the whole display (right and bottom
// inclusive); any other is taken as it is.
tagRECT CompleteCrop(const tagRECT& crop, const DisplayBounds& display);

// The rectangle to grab, in root coordinates, for a completed crop (left, top, right - left + 1,
// bottom - top + 1 within the display; rows count from the top). False when the crop is empty or
// reaches outside the display.
bool GrabRectangle(const tagRECT& completedCrop, const DisplayBounds& display, DisplayBounds* grab);

} // namespace ScreenGeometry
