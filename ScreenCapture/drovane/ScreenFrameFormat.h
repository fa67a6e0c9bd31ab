#pragma once

// The pixel layouts the screen source delivers, and the conversion of a grabbed picture (32-bit
// B, G, R, X rows as the X server gives them) into one of them with libyuv.

#include "drovane/_CSCaptureFrame.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ScreenFrameFormat {

// The record layout of a colour FourCC ("NV12", "ARGB", "YV12", "YUV2"); -1 for any other.
int32_t LayoutOfColor(uint32_t fourcc);
// The colour FourCC of a record layout; 0 for an unknown layout.
uint32_t ColorOfLayout(int32_t layout);
// The stream's name for a colour: its FourCC's characters in reverse order ("NV12" is "21VN").
std::wstring StreamName(uint32_t fourcc);

// How a frame of `layout` and size is laid out in one buffer: rows packed, planes one after the
// other in plane order.
struct Plan {
    int32_t planeCount = 0;
    int32_t strides[3] = {};
    int32_t rows[3] = {};
    std::size_t bytes = 0;
};
// Zero planes for an unknown layout or a size below 1.
Plan PlanOf(int32_t layout, int width, int height);

// Sets the record's layout, size, strides and planes (starting at `buffer`, which holds at least
// plan.bytes) and converts `bgrx` (`width` x `height` pixels, `bgrxStride` bytes a row) into it.
void ConvertInto(_CSCaptureFrame& frame, const Plan& plan, int32_t layout, uint8_t* buffer, const uint8_t* bgrx,
                 int bgrxStride, int width, int height);

// Scales `bgrx` to `toWidth` x `toHeight` into `destination` (rows of 4 x toWidth bytes), bilinear.
void ScaleBgrx(const uint8_t* bgrx, int bgrxStride, int width, int height, uint8_t* destination, int toWidth,
               int toHeight);

} // namespace ScreenFrameFormat
