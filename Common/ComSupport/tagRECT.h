#pragma once

#include <cstddef>
#include <cstdint>

// A rectangle; right and bottom are inclusive where the capture records say so.
struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(tagRECT) == 16);
static_assert(offsetof(tagRECT, left) == 0 && offsetof(tagRECT, top) == 4 && offsetof(tagRECT, right) == 8 &&
              offsetof(tagRECT, bottom) == 12);
