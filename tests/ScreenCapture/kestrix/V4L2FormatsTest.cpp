// What a V4L2 device enumerates, translated into camera modes; no device needed.

#include "kestrix/V4L2Formats.h"

#include "ComSupport/CaptureCodes.h"

#include <linux/videodev2.h>

#include <gtest/gtest.h>

using kestrix::CameraDeviceFormat;
using kestrix::V4L2FrameInterval;
using kestrix::V4L2PixelFormat;

namespace {

// An exact frame duration of numerator/denominator seconds; the second pair has no meaning here
// and stays 0.
V4L2FrameInterval discrete(uint32_t numerator, uint32_t denominator)
{
    return {true, numerator, denominator, 0, 0};
}

// Minimum and maximum refer to the duration, not the rate: the shortest interval gives the highest
// frame rate.
V4L2FrameInterval stepwise(uint32_t minNumerator, uint32_t minDenominator, uint32_t maxNumerator,
                           uint32_t maxDenominator)
{
    return {false, minNumerator, minDenominator, maxNumerator, maxDenominator};
}

// Rates are in frames per second and value/scale is a duration in seconds, so the two run in
// opposite directions: `minRate` belongs to the maximum duration and `maxRate` to the minimum.
struct ExpectedRange {
    double minRate, maxRate;
    int64_t minValue;
    int32_t minScale;
    int64_t maxValue;
    int32_t maxScale;
};

// One pixel format with a single picture size, and the mode it should turn into.
struct TranslationCase {
    const char* name;
    V4L2PixelFormat input;
    uint32_t subtype; // 0: no mode comes out
    std::vector<ExpectedRange> ranges;
};

} // namespace

TEST(V4L2Formats, TranslatesDiscreteAndStepwiseIntervalsIntoRanges)
{
    // For the stepwise case, 1/60 s gives 60 fps and 1/5 s gives 5 fps, hence one range of 5 to
    // 60. A longest interval of 2/1 s gives 0.5 fps. In the case with zero terms, a zero in any
    // numerator or denominator drops the whole interval, stepwise ones included, so of four
    // intervals just 1/10 is left.
    const TranslationCase cases[] = {
        {"discrete intervals, one range each",
         {V4L2_PIX_FMT_YUYV, {{640, 480, {discrete(1, 30), discrete(1, 15)}}}},
         FourCC::YUY2,
         {{30, 30, 1, 30, 1, 30}, {15, 15, 1, 15, 1, 15}}},
        {"an NTSC rate keeps its fraction",
         {V4L2_PIX_FMT_UYVY, {{640, 480, {discrete(1001, 30000)}}}},
         FourCC::UYVY,
         {{30000.0 / 1001, 30000.0 / 1001, 1001, 30000, 1001, 30000}}},
        {"a stepwise interval is one range from its longest to its shortest",
         {V4L2_PIX_FMT_YUV420, {{320, 240, {stepwise(1, 60, 1, 5)}}}},
         MakeFourCC("y420"),
         {{5, 60, 1, 60, 1, 5}}},
        {"a continuous one too",
         {V4L2_PIX_FMT_YVU420, {{320, 240, {stepwise(1, 30, 2, 1)}}}},
         FourCC::YV12,
         {{0.5, 30, 1, 30, 2, 1}}},
        {"zero terms are dropped",
         {V4L2_PIX_FMT_BGR24, {{320, 240, {discrete(0, 30), discrete(1, 0), stepwise(1, 30, 0, 1), discrete(1, 10)}}}},
         FourCC::RGB,
         {{10, 10, 1, 10, 1, 10}}},
        {"MJPEG", {V4L2_PIX_FMT_MJPEG, {{1280, 720, {discrete(1, 30)}}}}, FourCC::MJPG, {{30, 30, 1, 30, 1, 30}}},
        {"JPEG is MJPG as well",
         {V4L2_PIX_FMT_JPEG, {{1280, 720, {discrete(1, 30)}}}},
         FourCC::MJPG,
         {{30, 30, 1, 30, 1, 30}}},
        {"H264", {V4L2_PIX_FMT_H264, {{1920, 1080, {discrete(1, 30)}}}}, FourCC::H264, {{30, 30, 1, 30, 1, 30}}},
        {"a format without a subtype is left out", {V4L2_PIX_FMT_NV12, {{640, 480, {discrete(1, 30)}}}}, 0, {}},
        {"an empty picture is left out", {V4L2_PIX_FMT_YUYV, {{0, 480, {discrete(1, 30)}}}}, 0, {}},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CameraDeviceFormat> modes = kestrix::TranslateV4L2Formats({c.input});
        // Ends the case here, since there is no mode to index below.
        if (c.subtype == 0) {
            EXPECT_TRUE(modes.empty());
            continue;
        }
        // One format with one size yields one mode, however many intervals it has; they become its
        // ranges. This is why `sizes[0]` is the right one to compare with.
        ASSERT_EQ(modes.size(), 1u);
        const CameraDeviceFormat& mode = modes[0];
        EXPECT_EQ(mode.subtype, c.subtype);
        EXPECT_EQ(uint32_t(mode.width), c.input.sizes[0].width);
        EXPECT_EQ(uint32_t(mode.height), c.input.sizes[0].height);
        // Must stop the test on a mismatch, because the loop indexes both lists by the expected
        // count.
        ASSERT_EQ(mode.ranges.size(), c.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            const ExpectedRange& expected = c.ranges[i];
            const kestrix::CameraFrameRateRange& range = mode.ranges[i];
            // Rates come from a division such as 30000/1001, so they are compared with a small
            // rounding tolerance. The durations are integers and must match exactly, which keeps
            // the NTSC fraction from being rounded to 30.
            EXPECT_DOUBLE_EQ(range.minFrameRate, expected.minRate);
            EXPECT_DOUBLE_EQ(range.maxFrameRate, expected.maxRate);
            EXPECT_EQ(range.minFrameDuration.value, expected.minValue);
            EXPECT_EQ(range.minFrameDuration.timescale, expected.minScale);
            EXPECT_EQ(range.maxFrameDuration.value, expected.maxValue);
            EXPECT_EQ(range.maxFrameDuration.timescale, expected.maxScale);
        }
    }
}

// Modes come out format by format and, within a format, size by size: two MJPEG sizes and one YUYV
// size make three modes in that order.
TEST(V4L2Formats, KeepsTheEnumerationOrderAndMapsSubtypesBack)
{
    const std::vector<CameraDeviceFormat> modes = kestrix::TranslateV4L2Formats(
        {{V4L2_PIX_FMT_MJPEG, {{1280, 720, {discrete(1, 30)}}, {640, 480, {discrete(1, 30)}}}},
         {V4L2_PIX_FMT_YUYV, {{640, 480, {discrete(1, 30)}}}}});
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].width, 1280);
    EXPECT_EQ(modes[1].width, 640);
    EXPECT_EQ(modes[2].subtype, FourCC::YUY2);
    // JPEG and MJPEG both translate to MJPG, so the way back has to settle on one of them, and
    // that is MJPEG.
    EXPECT_EQ(kestrix::V4L2PixelFormatOfSubtype(FourCC::MJPG), uint32_t(V4L2_PIX_FMT_MJPEG));
    EXPECT_EQ(kestrix::V4L2PixelFormatOfSubtype(FourCC::YV12), uint32_t(V4L2_PIX_FMT_YVU420));
    // 0 is the answer for a subtype that has no V4L2 format to go back to.
    EXPECT_EQ(kestrix::V4L2PixelFormatOfSubtype(MakeFourCC("2vuy")), 0u);
}
