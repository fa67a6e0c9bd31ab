/*
 * Turns the pixel formats, frame sizes and intervals a V4L2 device reports into camera modes, and
 * maps between V4L2 pixel formats and camera subtypes with one table read in both directions. The
 * translation settles a format's subtype first, then builds a mode for each usable size and
 * attaches that size's rate ranges to it. No state is kept between calls.
 */
#include "kestrix/V4L2Formats.h"

#include "ComSupport/CaptureCodes.h"

#include <linux/videodev2.h>

namespace kestrix {

namespace {

struct PixelFormatRow {
    uint32_t pixelformat;
    uint32_t subtype;
};

// Searched first to last: MJPEG is the pixel format a subtype 'MJPG' is asked for with.
constexpr PixelFormatRow kPixelFormats[] = {
    {V4L2_PIX_FMT_YUYV, MakeFourCC("YUY2")},   {V4L2_PIX_FMT_UYVY, MakeFourCC("UYVY")},
    {V4L2_PIX_FMT_YUV420, MakeFourCC("y420")}, {V4L2_PIX_FMT_YVU420, MakeFourCC("YV12")},
    {V4L2_PIX_FMT_BGR24, MakeFourCC("RGB ")},  {V4L2_PIX_FMT_MJPEG, MakeFourCC("MJPG")},
    {V4L2_PIX_FMT_JPEG, MakeFourCC("MJPG")},   {V4L2_PIX_FMT_H264, MakeFourCC("H264")},
};

// Inverts seconds per frame into frames per second: 1/30 gives 30, 1001/30000 about 29.97. The
// callers rule out a zero numerator beforehand.
double rateOf(uint32_t numerator, uint32_t denominator)
{
    return double(denominator) / double(numerator);
}

} // namespace

uint32_t SubtypeOfV4L2PixelFormat(uint32_t pixelformat)
{
    for (const PixelFormatRow& row : kPixelFormats) {
        if (row.pixelformat == pixelformat) {
            return row.subtype;
        }
    }
    return 0;
}

uint32_t V4L2PixelFormatOfSubtype(uint32_t subtype)
{
    for (const PixelFormatRow& row : kPixelFormats) {
        if (row.subtype == subtype) {
            return row.pixelformat;
        }
    }
    return 0;
}

std::vector<CameraDeviceFormat> TranslateV4L2Formats(const std::vector<V4L2PixelFormat>& formats)
{
    std::vector<CameraDeviceFormat> modes;
    for (const V4L2PixelFormat& format : formats) {
        const uint32_t subtype = SubtypeOfV4L2PixelFormat(format.pixelformat);
        if (subtype == 0) {
            continue;
        }
        for (const V4L2FrameSize& size : format.sizes) {
            // A mode holds signed 32-bit dimensions, so larger values are dropped before the casts
            // below.
            if (size.width < 1 || size.height < 1 || size.width > INT32_MAX || size.height > INT32_MAX) {
                continue;
            }
            CameraDeviceFormat mode;
            mode.subtype = subtype;
            mode.width = int32_t(size.width);
            mode.height = int32_t(size.height);
            for (const V4L2FrameInterval& interval : size.intervals) {
                if (interval.numerator == 0 || interval.denominator == 0) {
                    continue;
                }
                CameraFrameRateRange range;
                // The shortest interval gives the highest rate: a stepwise 1/30 to 1/5 becomes
                // durations from 1/30 to 1/5 and rates from 30 down to 5.
                range.minFrameDuration = {int64_t(interval.numerator), int32_t(interval.denominator)};
                range.maxFrameRate = rateOf(interval.numerator, interval.denominator);
                if (interval.discrete) {
                    range.maxFrameDuration = range.minFrameDuration;
                    range.minFrameRate = range.maxFrameRate;
                } else {
                    if (interval.maxNumerator == 0 || interval.maxDenominator == 0) {
                        // The half-filled range is local and simply dropped.
                        continue;
                    }
                    range.maxFrameDuration = {int64_t(interval.maxNumerator), int32_t(interval.maxDenominator)};
                    range.minFrameRate = rateOf(interval.maxNumerator, interval.maxDenominator);
                }
                mode.ranges.push_back(range);
            }
            // A size whose intervals were all left out still becomes a mode, with an empty range
            // list.
            modes.push_back(std::move(mode));
        }
    }
    return modes;
}

} // namespace kestrix
