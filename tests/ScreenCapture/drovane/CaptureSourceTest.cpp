// The screen source through its plain functions, on a headless server painted with a pattern whose
// every pixel tells its position.

#include "DrovaneFixtures.h"

#include "ComSupport/CaptureCodes.h"
#include "drovane/CaptureSourceAVF.h"

#include <libyuv/convert_from_argb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <thread>

namespace {

// Right and bottom are inclusive: 739 - 100 + 1 = 640 columns and 529 - 50 + 1 = 480 rows.
constexpr tagRECT kCrop{100, 50, 739, 529}; // 640 x 480

// Sets colour and crop but leaves the source uninitialised, because the crop is taken at
// AVFCaptureInit; a test can still add a scale factor before it starts the capture.
SourcePtr makeSource(uint32_t color, const tagRECT& crop)
{
    SourcePtr source(CreateAVFCaptureSource());
    SetAVCaptureColor(source.get(), &color);
    tagRECT rect = crop;
    SetAVCaptureCrop(source.get(), &rect);
    return source;
}

// The first pixel of an ARGB frame whose pixel (column, row) differs from the pattern at
// (x + column, y + row); empty when all match.
std::string firstMismatch(const CopiedFrame& frame, int x, int y)
{
    // A frame without rows or columns also gives the empty answer, so a caller has to check that a
    // frame of the right size arrived before it relies on a match.
    for (int row = 0; row < frame.height; ++row) {
        for (int column = 0; column < frame.width; ++column) {
            uint32_t pixel;
            // Rows are found by the reported stride, not by width * 4; memcpy needs no aligned
            // address.
            std::memcpy(&pixel, &frame.planes[0][std::size_t(row) * std::size_t(frame.strides[0]) + 4 * column], 4);
            if (pixel != PatternPixel(x + column, y + row)) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d is %08x, not %08x", column, row, pixel,
                              PatternPixel(x + column, y + row));
                return text;
            }
        }
    }
    return {};
}

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << "x" << size.height;
}

Size sourceSize(CaptureSourceAVF* source)
{
    Size size;
    GetAVCaptureSourceSize(source, &size.width, &size.height);
    return size;
}

int64_t sequenceOf(CaptureSourceAVF* source)
{
    const _CSCaptureFrame* frame = LockAVFCaptureFrame(source);
    const int64_t sequence = frame ? frame->sequence : -1;
    // The unlock pairs with the lock even when no frame came back, and the sequence has been
    // copied by then, so the pointer is not used after the lock is given up.
    UnlockAVCaptureFrame(source);
    return sequence;
}

} // namespace

TEST_F(DrovaneScreen, ADisplayIndexBeyondTheListOrNegativeCapturesThePrimaryDisplay)
{
    ASSERT_EQ(m_server.SplitIntoTwoMonitors(), "");
    struct Case {
        int index;
        int expectedX; // of the display captured
    };
    // The server lists the primary ("right") first.
    const Case cases[] = {{0, 960}, {1, 0}, {3, 960}, {-1, 960}};
    SourcePtr source = makeSource(FourCC::ARGB, {0, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(AVFCaptureInit(source.get(), c.index), 1);
        EXPECT_EQ(sourceSize(source.get()), (Size{960, 1080}));
        const CopiedFrame frame = CopyFrame(source.get());
        ASSERT_EQ(frame.width, 960);
        // Both displays are 960 x 1080, so the size cannot tell them apart; the pattern can, since
        // the left one starts at column 0 and the primary at column 960. Indexes 3 and -1 must
        // therefore match from 960 on.
        EXPECT_EQ(firstMismatch(frame, c.expectedX, 0), "");
        AVFCaptureUninit(source.get());
    }
}

TEST_F(DrovaneScreen, AnAllZeroCropIsTheWholeDisplayAndTheSizeCanBeAskedTwice)
{
    SourcePtr source = makeSource(FourCC::ARGB, {0, 0, 0, 0});
    ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1);
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(sourceSize(source.get()), (Size{XvfbServer::kWidth, XvfbServer::kHeight}));
    }
    const CopiedFrame frame = CopyFrame(source.get());
    ASSERT_TRUE(frame.present);
    EXPECT_EQ(frame.width, XvfbServer::kWidth);
    EXPECT_EQ(frame.height, XvfbServer::kHeight);
    EXPECT_EQ(firstMismatch(frame, 0, 0), "");
}

TEST_F(DrovaneScreen, ACropCountsRowsFromTheTopAndTakesExactlyItsPixels)
{
    SourcePtr source = makeSource(FourCC::ARGB, kCrop);
    ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1);
    EXPECT_EQ(sourceSize(source.get()), (Size{640, 480}));
    const CopiedFrame frame = CopyFrame(source.get());
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    EXPECT_EQ(frame.strides[0], 640 * 4);
    // Frame pixel (0, 0) must be screen pixel (100, 50); a crop counted from the bottom would
    // bring other rows and fail on its first pixel.
    EXPECT_EQ(firstMismatch(frame, 100, 50), "");
}

TEST(DrovaneSource, RatesBecomeFrameDurations)
{
    // num / den is the length of one frame in seconds. 12 becomes 1001 / (12 * 1001) = 1001/12012,
    // 29.97 becomes 1001/30000 and 30.08 is drawn to 1/30. 0.5, NaN and 1e12 are refused and leave
    // the 1001/25025 set before them.
    struct Case {
        double fps;
        int32_t num;
        int32_t den;
    };
    // Each rate follows 25 (not the default 1/60), so an ignored one leaves 1001/25025.
    const Case cases[] = {{29.97, 1001, 30000}, {23.976, 1001, 24000}, {25, 1001, 25025},  {60, 1, 60},
                          {30.08, 1, 30},       {12, 1001, 12012},     {0.5, 1001, 25025}, {std::nan(""), 1001, 25025},
                          {1e12, 1001, 25025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        CaptureSourceAVF source;
        source.SetFPS(25);
        source.SetFPS(c.fps);
        EXPECT_EQ(source.FrameDurationNumerator(), c.num);
        EXPECT_EQ(source.FrameDurationDenominator(), c.den);
    }
}

TEST_F(DrovaneScreen, ScaleFactorsAreKeptWithinTheirRangeAndAppliedBeyondAHundredth)
{
    struct Case {
        float factor;
        float stored;
        int width; // of the frame from the 640 x 480 crop
        int height;
    };
    // 2.01 and 0.01 lie outside the range and end as 1.0. 1.005 is stored as given but is too near
    // 1 to be applied: the frame stays 640 x 480, where scaling would give about 643 x 482.
    const Case cases[] = {{2.0f, 2.0f, 1280, 960},
                          {2.01f, 1.0f, 640, 480},
                          {0.01f, 1.0f, 640, 480},
                          {1.005f, 1.005f, 640, 480},
                          {0.5f, 0.5f, 320, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        SourcePtr source = makeSource(FourCC::NV12, kCrop);
        float factor = c.factor;
        SetAVCaptureScaleFactor(source.get(), &factor);
        EXPECT_FLOAT_EQ(source->ScaleFactor(), c.stored);
        ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1);
        const CopiedFrame frame = CopyFrame(source.get());
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        // The source size is that of the crop before scaling, so it stays 640 x 480 even when the
        // frame is 1280 x 960.
        EXPECT_EQ(sourceSize(source.get()), (Size{640, 480}));
    }
}

TEST_F(DrovaneScreen, EachColourIsLibyuvsConversionOfTheScreen)
{
    // The same screen area computed from the pattern instead of captured, so the conversions below
    // have an input that does not depend on the source under test.
    const std::vector<uint8_t> bars = PatternImage(kCrop.left, kCrop.top, 640, 480);
    const int stride = 640 * 4;
    struct Case {
        uint32_t color;
        int32_t layout;
        std::vector<int32_t> strides;
    };
    const Case cases[] = {{FourCC::NV12, CS_FRAME_LAYOUT_NV12, {640, 640}},
                          {FourCC::YV12, CS_FRAME_LAYOUT_YV12, {640, 320, 320}},
                          {FourCC::YUV2, CS_FRAME_LAYOUT_YUV2, {1280}},
                          {FourCC::ARGB, CS_FRAME_LAYOUT_ARGB, {2560}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<std::vector<uint8_t>> expected;
        for (int32_t planeStride : c.strides) {
            // Only the first plane has full height; a later one holds chroma at half height. NV12
            // thus gets 640 * 480 = 307200 bytes and then 640 * 240 = 153600.
            const int rows = expected.empty() ? 480 : 240;
            expected.emplace_back(std::size_t(planeStride) * std::size_t(rows));
        }
        switch (c.layout) {
        case CS_FRAME_LAYOUT_NV12:
            libyuv::ARGBToNV12(bars.data(), stride, expected[0].data(), 640, expected[1].data(), 640, 640, 480);
            break;
        case CS_FRAME_LAYOUT_YV12:
            // Plane 1 receives U and plane 2 V, so the test holds the source to that plane order
            // for the YV12 layout.
            libyuv::ARGBToI420(bars.data(), stride, expected[0].data(), 640, expected[1].data(), 320,
                               expected[2].data(), 320, 640, 480);
            break;
        case CS_FRAME_LAYOUT_YUV2:
            // The expected bytes for the YUV2 colour are in UYVY order, chroma first in each pair
            // of bytes.
            libyuv::ARGBToUYVY(bars.data(), stride, expected[0].data(), 1280, 640, 480);
            break;
        default:
            expected[0] = bars; // alpha 255 in the pattern
            break;
        }
        SourcePtr source = makeSource(c.color, kCrop);
        ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1);
        const CopiedFrame frame = CopyFrame(source.get());
        EXPECT_EQ(frame.layout, c.layout);
        ASSERT_EQ(frame.planeCount, int32_t(c.strides.size()));
        for (std::size_t i = 0; i < c.strides.size(); ++i) {
            EXPECT_EQ(frame.strides[i], c.strides[i]);
            EXPECT_TRUE(frame.planes[i] == expected[i]) << "plane " << i;
        }
    }
}

TEST_F(DrovaneScreen, ALargerFrameAfterASmallerOneGrowsTheBuffer)
{
    SourcePtr source = makeSource(FourCC::ARGB, {0, 0, 63, 63});
    ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1);
    EXPECT_EQ(CopyFrame(source.get()).width, 64);
    // Taken at the next init: the whole display, thousands of times the first frame's bytes.
    tagRECT whole{0, 0, 0, 0};
    SetAVCaptureCrop(source.get(), &whole);
    // The source itself is kept and only its session ends, so the large frame meets whatever
    // buffer the small one left.
    AVFCaptureUninit(source.get());
    ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1);
    const CopiedFrame frame = CopyFrame(source.get());
    ASSERT_EQ(frame.width, XvfbServer::kWidth);
    ASSERT_EQ(frame.height, XvfbServer::kHeight);
    EXPECT_EQ(firstMismatch(frame, 0, 0), "");
}

TEST_F(DrovaneScreen, SlotsMissedWhileAConsumerHoldsTheFrameAreSkippedNotQueued)
{
    using namespace std::chrono;
    SourcePtr source = makeSource(FourCC::NV12, kCrop);
    ASSERT_EQ(AVFCaptureInit(source.get(), 0), 1); // 60 frames a second
    const _CSCaptureFrame* frame = LockAVFCaptureFrame(source.get());
    ASSERT_TRUE(frame);
    const int64_t before = frame->sequence;
    std::this_thread::sleep_for(seconds(1)); // some 60 slots pass
    UnlockAVCaptureFrame(source.get());
    const auto unlocked = steady_clock::now();
    int64_t after = before;
    while (after == before && steady_clock::now() - unlocked < seconds(30)) {
        std::this_thread::sleep_for(milliseconds(5));
        after = sequenceOf(source.get());
    }
    ASSERT_GT(after, before);
    // The delivery held back, then only the slots since the unlock: no burst of the missed ones.
    const double slotsSinceUnlock = duration<double>(steady_clock::now() - unlocked).count() * 60;
    // If the new frame is seen 50 ms after the unlock, 0.05 * 60 = 3 slots have passed and the
    // sequence may have grown by 5 at most; replaying the missed second would add about 60.
    EXPECT_LE(double(after - before), 2 + slotsSinceUnlock);
}

TEST_F(DrovaneScreen, InitFailsAtOnceWithoutADisplayOrForACropOrColourItCannotServe)
{
    struct Case {
        const char* what;
        uint32_t color;
        tagRECT crop;
        bool withDisplay;
    };
    // Edges are inclusive, so a right edge of 1920 asks for one column past the last, 1919, on a
    // screen 1920 wide.
    const Case cases[] = {
        {"no display", FourCC::NV12, {0, 0, 0, 0}, false},
        {"crop beyond the right edge", FourCC::NV12, {1000, 0, 1920, 99}, true},
        {"crop above the top", FourCC::NV12, {0, -1, 99, 99}, true},
        {"colour RGBA", FourCC::RGBA, {0, 0, 0, 0}, true},
    };
    const std::string display = m_server.Name();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withDisplay) {
            // The first case removes DISPLAY from the environment, so a later case has to put it
            // back, or it would fail for want of a display rather than for its crop or colour.
            setenv("DISPLAY", display.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        SourcePtr source = makeSource(c.color, c.crop);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(AVFCaptureInit(source.get(), 0), 0);
        // Reported by the session, not found out by waiting for a frame.
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(CaptureSourceAVF::kFirstFrameTimeoutMs));
        EXPECT_FALSE(source->IsInitted());
    }
}

TEST_F(DrovaneScreen, AServerThatAnswersNothingFailsInitWithinTheTimeOut)
{
    m_server.Suspend();
    SourcePtr source = makeSource(FourCC::NV12, {0, 0, 0, 0});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AVFCaptureInit(source.get(), 0), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that init really waited for its time-out and was not refused early, as
    // it is in the test without a display.
    EXPECT_GE(waited, std::chrono::milliseconds(CaptureSourceAVF::kFirstFrameTimeoutMs));
    // The time-out, the bounded wait for the session's thread, and room for a loaded machine.
    EXPECT_LT(waited, std::chrono::seconds(60));
    // A lock after the failed init must still return, with no frame to copy.
    EXPECT_FALSE(CopyFrame(source.get()).present);
}
