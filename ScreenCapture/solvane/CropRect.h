#pragma once

#include "ComSupport/tagRECT.h"

#include <algorithm>

// Crop rectangles of the capture records: left, top, right, bottom with right and bottom inclusive.

// Limits `rect` to a frame of `width` x `height`: every edge is moved into the frame. False, with
// `rect` untouched, when no part of the rectangle lies inside the frame, or it is empty.
inline bool ClampCropToFrame(tagRECT& rect, int width, int height)
{
    if (width < 1 || height < 1 || rect.right < rect.left || rect.bottom < rect.top || rect.right < 0 ||
        rect.bottom < 0 || rect.left >= width || rect.top >= height) {
        return false;
    }
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, width - 1);
    rect.bottom = std::min(rect.bottom, height - 1);
    return true;
}

inline int CropWidth(const tagRECT& rect)
{
    return rect.right - rect.left + 1;
}

inline int CropHeight(const tagRECT& rect)
{
    return rect.bottom - rect.top + 1;
}
