#pragma once

// The translation of what a V4L2 device enumerates (pixel formats, frame sizes, frame intervals)
// into camera modes. Pure functions, so they are checked without a device.

#include "kestrix/CameraBackend.h"

#include <cstdint>
#include <vector>

namespace kestrix {

// One answer of VIDIOC_ENUM_FRAMEINTERVALS: a discrete interval, or the bounds of a stepwise or
// continuous one, in seconds per frame as numerator / denominator.
struct V4L2FrameInterval {
    bool discrete = true;
    uint32_t numerator = 0;      // discrete, or the shortest of a stepwise one
    uint32_t denominator = 0;    //
    uint32_t maxNumerator = 0;   // the longest of a stepwise one
    uint32_t maxDenominator = 0; //
};

struct V4L2FrameSize {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<V4L2FrameInterval> intervals;
};

struct V4L2PixelFormat {
    uint32_t pixelformat = 0; // V4L2_PIX_FMT_...
    std::vector<V4L2FrameSize> sizes;
};

// The camera subtype of a V4L2 pixel format: YUYV 'YUY2', UYVY 'UYVY', YU12 'y420', YV12 'YV12',
// BGR24 'RGB ', MJPEG and JPEG 'MJPG', H264 'H264'; 0 for any other.
uint32_t SubtypeOfV4L2PixelFormat(uint32_t pixelformat);
// The V4L2 pixel format that gives a camera subtype; 0 for none.
uint32_t V4L2PixelFormatOfSubtype(uint32_t subtype);

// One mode per pixel format and size, in enumeration order; formats without a subtype, sizes
// below 1 and intervals with a zero term are left out. A discrete interval becomes a range of one
// rate; a stepwise or continuous one a range from its longest to its shortest interval.
std::vector<CameraDeviceFormat> TranslateV4L2Formats(const std::vector<V4L2PixelFormat>& formats);

} // namespace kestrix
