#pragma once

#include <cstdint>

// One selectable camera mode. Lists of modes are sorted by operator< (code ascending, then the
// larger picture, then the shorter frame time) and duplicates removed with operator==, which
// ignores the bits.
struct CSFormat {
    int32_t code = 1;                 // format code (VEC_SUBTYPE.h)
    int32_t width = 720;              //
    int32_t height = 576;             //
    int32_t bits = 16;                // bits per pixel; 0 for compressed codes
    int64_t avgTimePerFrame = 400000; // 100-ns units

    bool operator<(const CSFormat& other) const;
    bool operator==(const CSFormat& other) const;
};
