#pragma once

// The camera pixel formats: each media subtype a camera may report (its FourCC value) with the
// stream's format code and bits per pixel, and the frame times offered between a range's bounds.
//
// Format codes: 0 planar 4:2:0, 1 YUY2, 2 UYVY, 3 ARGB, 4 RGBA, 5 RGB 24-bit, 6 H.264, 7 MJPEG.

#include <cstdint>

struct subtype {
    uint32_t value; // media subtype, a FourCC as a little-endian number
    int32_t code;   // format code
    int32_t bits;   // bits per pixel; 0 for compressed codes
};

// 22 rows, searched first to last.
extern const subtype VEC_SUBTYPE[22];

// Frame times in 100-ns units: 240, 120, 60, 30, 25, 20, 15, 10, 7.5, 5, 2, 1 and 0.5 frames a second.
extern const int64_t VEC_AVGTimePerFrame[13];

namespace CameraSubtype {
// The code of the first row with `value`; -1 when none.
int32_t CodeOf(uint32_t value);
// The bits of the first row with `value`; 0 when none.
int32_t BitsOf(uint32_t value);
// The bits of the first row with `code`; 0 when none.
int32_t BitsOfCode(int32_t code);
// The value of the first row with `code` (the stream's FourCC); 0 when none.
uint32_t ValueOfCode(int32_t code);
} // namespace CameraSubtype
