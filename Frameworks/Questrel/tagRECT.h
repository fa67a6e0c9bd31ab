#pragma once

#include <cstdint>

// A crop rectangle in source-frame pixels, measured from the top left. Uncropped is 0, 0, width,
// height of the source frame.
struct tagRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return width() <= 0 || height() <= 0; }
    bool operator==(const tagRECT&) const = default;
};
