/*
 * Describes and fills the picture layouts of captured frames. PlanOf works out strides, rows and
 * total bytes for a layout, the caller provides a buffer of that size, and ConvertInto points the
 * frame's planes into it and converts the picture with libyuv. ScaleBgrx can resize the picture
 * beforehand. The functions keep no state, so calls on separate buffers do not affect each other.
 */
#include "drovane/ScreenFrameFormat.h"

#include "ComSupport/CaptureCodes.h"

#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>

#include <cstring>

namespace ScreenFrameFormat {

// Answers -1 for an unknown colour, which init refuses by testing for a negative layout; the
// reverse lookup answers 0 instead.
int32_t LayoutOfColor(uint32_t fourcc)
{
    switch (fourcc) {
    case FourCC::NV12:
        return CS_FRAME_LAYOUT_NV12;
    case FourCC::ARGB:
        return CS_FRAME_LAYOUT_ARGB;
    case FourCC::YV12:
        return CS_FRAME_LAYOUT_YV12;
    case FourCC::YUV2:
        return CS_FRAME_LAYOUT_YUV2;
    default:
        return -1;
    }
}

uint32_t ColorOfLayout(int32_t layout)
{
    switch (layout) {
    case CS_FRAME_LAYOUT_NV12:
        return FourCC::NV12;
    case CS_FRAME_LAYOUT_ARGB:
        return FourCC::ARGB;
    case CS_FRAME_LAYOUT_YV12:
        return FourCC::YV12;
    case CS_FRAME_LAYOUT_YUV2:
        return FourCC::YUV2;
    default:
        return 0;
    }
}

// Takes the bytes from the highest down, one character each: 0x41424344 gives "ABCD". A code of 0
// gives four null characters, which read as an empty C string.
std::wstring StreamName(uint32_t fourcc)
{
    std::wstring name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        name.push_back(wchar_t((fourcc >> shift) & 0xFF));
    }
    return name;
}

// A size below 1 or an unknown layout returns before any plane is counted, and the capture source
// skips a frame whose planeCount is 0.
Plan PlanOf(int32_t layout, int width, int height)
{
    Plan plan;
    if (width < 1 || height < 1) {
        return plan;
    }
    // Rounded up so that an odd last column or row still has chroma: 5 by 3 pixels give 3 by 2. In
    // NV12 that is 5 * 3 + 6 * 2 = 27 bytes.
    const int32_t halfWidth = (width + 1) / 2;
    const int32_t halfHeight = (height + 1) / 2;
    switch (layout) {
    case CS_FRAME_LAYOUT_NV12:
        plan.planeCount = 2;
        plan.strides[0] = width;
        plan.rows[0] = height;
        plan.strides[1] = 2 * halfWidth;
        plan.rows[1] = halfHeight;
        break;
    case CS_FRAME_LAYOUT_YV12:
        plan.planeCount = 3;
        plan.strides[0] = width;
        plan.rows[0] = height;
        plan.strides[1] = plan.strides[2] = halfWidth;
        plan.rows[1] = plan.rows[2] = halfHeight;
        break;
    case CS_FRAME_LAYOUT_YUV2:
        plan.planeCount = 1;
        // Two pixels share 4 bytes, so an odd width takes a full last pair: 5 pixels need 12 bytes
        // a row.
        plan.strides[0] = 4 * halfWidth;
        plan.rows[0] = height;
        break;
    case CS_FRAME_LAYOUT_ARGB:
        plan.planeCount = 1;
        plan.strides[0] = 4 * width;
        plan.rows[0] = height;
        break;
    default:
        return plan;
    }
    for (int32_t i = 0; i < plan.planeCount; ++i) {
        // Widened before multiplying, so a large picture cannot overflow 32-bit arithmetic.
        plan.bytes += std::size_t(plan.strides[i]) * std::size_t(plan.rows[i]);
    }
    return plan;
}

// `buffer` must hold at least plan.bytes, and `plan` must come from the same layout and size,
// because nothing is checked here.
void ConvertInto(_CSCaptureFrame& frame, const Plan& plan, int32_t layout, uint8_t* buffer, const uint8_t* bgrx,
                 int bgrxStride, int width, int height)
{
    frame.layout = layout;
    frame.width = width;
    frame.height = height;
    frame.planeCount = plan.planeCount;
    uint8_t* next = buffer;
    for (int i = 0; i < 8; ++i) {
        if (i < plan.planeCount) {
            // Planes follow each other without gaps: for 1920 by 1080 NV12 the second starts at
            // byte 2073600 and the buffer ends at 3110400.
            frame.planes[i] = next;
            frame.strides[i] = plan.strides[i];
            next += std::size_t(plan.strides[i]) * std::size_t(plan.rows[i]);
        } else {
            // Cleared because the record is reused, and a layout with more planes may have left
            // pointers here.
            frame.planes[i] = nullptr;
            frame.strides[i] = 0;
        }
    }
    uint8_t** planes = frame.planes;
    const int32_t* strides = frame.strides;
    switch (layout) {
    case CS_FRAME_LAYOUT_NV12:
        // libyuv's ARGB is named by the 32-bit word; on a little-endian machine its bytes lie in
        // memory as B, G, R, A, which fits the grabbed picture.
        libyuv::ARGBToNV12(bgrx, bgrxStride, planes[0], strides[0], planes[1], strides[1], width, height);
        break;
    case CS_FRAME_LAYOUT_YV12:
        libyuv::ARGBToI420(bgrx, bgrxStride, planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], width,
                           height);
        break;
    case CS_FRAME_LAYOUT_YUV2:
        libyuv::ARGBToUYVY(bgrx, bgrxStride, planes[0], strides[0], width, height);
        break;
    case CS_FRAME_LAYOUT_ARGB:
        // The server leaves the fourth byte undefined; consumers read it as opaque alpha.
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = bgrx + std::size_t(y) * std::size_t(bgrxStride);
            uint8_t* to = planes[0] + std::size_t(y) * std::size_t(strides[0]);
            for (int x = 0; x < width; ++x) {
                uint32_t pixel;
                // Copied through a local word, so neither row has to be aligned for 32-bit access.
                std::memcpy(&pixel, from + 4 * x, 4);
                pixel |= 0xFF000000u;
                std::memcpy(to + 4 * x, &pixel, 4);
            }
        }
        break;
    default:
        break;
    }
}

// Writes rows without padding, so `destination` needs toWidth * toHeight * 4 bytes; a width of 683
// makes a stride of 2732.
void ScaleBgrx(const uint8_t* bgrx, int bgrxStride, int width, int height, uint8_t* destination, int toWidth,
               int toHeight)
{
    libyuv::ARGBScale(bgrx, bgrxStride, width, height, destination, 4 * toWidth, toWidth, toHeight,
                      libyuv::kFilterBilinear);
}

} // namespace ScreenFrameFormat
