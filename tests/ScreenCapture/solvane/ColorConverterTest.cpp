// The colour converter: the FourCC table and frame allocator it exports, its three conversion
// paths, the two delivery modes, camera rows, the crop, and a stop that wakes a waiting consumer.

#include "SolvaneDoubles.h"

#include "Pictora/Pictora.h"
#include "libfendra/FendraColor.h"
#include "solvane/CColorConverterSourceEx.h"
#include "solvane/CVideoCaptureEncoder.h"
#include "solvane/FourCCFormats.h"
#include "solvane/MediaFrames.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

// What a consumer saw of one LockFrame, copied before UnlockFrame.
struct Snapshot {
    // Kept for comparing identity only. The frame has been unlocked by the time a test sees this,
    // so it must not be read through. Null means that LockFrame gave no frame.
    const MEDIA_FRAME* pointer = nullptr;
    int width = 0;
    int height = 0;
    uint32_t converted = 0;
    std::vector<uint8_t> y, u, v; // tight planes (form 1)
    std::vector<uint8_t> rgb;     // image bytes (form 0)

    // Only for form 1, and without a bounds check. Rows are tight: in an 800x450 picture (799,
    // 449) is byte 449 * 800 + 799 = 359999, the last one.
    uint8_t lumaAt(int x, int row) const { return y[std::size_t(row) * width + x]; }
    // Only for form 0 with four bytes per pixel and no row padding: at width 64, pixel (1, 1)
    // starts at byte (64 + 1) * 4 = 260. memcpy avoids an unaligned 32-bit read.
    uint32_t rgbAt(int x, int row) const
    {
        uint32_t value;
        std::memcpy(&value, rgb.data() + (std::size_t(row) * width + x) * 4, 4);
        return value;
    }
};

// Drops the padding at the end of each row so planes with different strides can be compared byte
// by byte. With stride 32 and width 30, row 1 is read from byte 32 and written to byte 30. The
// signed offset also allows a negative stride.
std::vector<uint8_t> tightPlane(const uint8_t* plane, int stride, int width, int height)
{
    std::vector<uint8_t> out(std::size_t(width) * height);
    for (int row = 0; row < height; ++row) {
        std::memcpy(out.data() + std::size_t(row) * width, plane + std::ptrdiff_t(row) * stride, std::size_t(width));
    }
    return out;
}

// Locks one frame, copies it and unlocks it. The copy has to be finished before UnlockFrame, since
// the buffer belongs to the converter. With no frame the result keeps its defaults.
Snapshot take(CColorConverterSourceEx* converter)
{
    Snapshot snapshot;
    MEDIA_FRAME* frame = nullptr;
    converter->LockFrame(&frame);
    if (frame) {
        snapshot.pointer = frame;
        snapshot.converted = frame->converted;
        const FrameSize size = VideoFrameSize(*frame);
        snapshot.width = size.width;
        snapshot.height = size.height;
        if (frame->frameForm == FRAME_FORM_YUV) {
            const MEDIA_FRAME_YUV& yuv = frame->yuv;
            // Chroma planes are half size, rounded up so that an odd last column or row keeps its
            // sample: 64 gives 32, 65 gives 33.
            const int cw = (size.width + 1) / 2;
            const int ch = (size.height + 1) / 2;
            snapshot.y = tightPlane(yuv.plane[0], yuv.stride[0], size.width, size.height);
            snapshot.u = tightPlane(yuv.plane[1], yuv.stride[1], cw, ch);
            snapshot.v = tightPlane(yuv.plane[2], yuv.stride[2], cw, ch);
        } else {
            snapshot.rgb.assign(frame->rgb.pixels, frame->rgb.pixels + frame->rgb.header.biSizeImage);
        }
    }
    // Called even when the frame is null, so every LockFrame has its UnlockFrame.
    converter->UnlockFrame(frame);
    return snapshot;
}

// Sets everything up but does not start: delivery mode, size and input come before the output
// format. The caller can therefore still set a crop before it calls Start.
Ref<CColorConverterSourceEx> converterFor(TestVideoSource* source, int width, int height, uint32_t output,
                                          uint8_t onDemand = 1)
{
    auto converter = makeRef<CColorConverterSourceEx>();
    converter->Control(CAPTURE_CONTROL_ON_DEMAND, &onDemand);
    converter->SetOutputResolution(width, height);
    // EXPECT, as this function returns a value and ASSERT would not compile here.
    EXPECT_EQ(converter->SetInputStream(source), S_OK);
    converter->SetOutputFormat(output);
    return converter;
}

// The source's first picture as packed 32-bit pixels of `rows` rows.
std::vector<uint8_t> packedPixels(const TestVideoSource& source, int rows)
{
    // `rows` may be less than the source's height: the odd-height test asks for 1080 of 1081 rows
    // to leave out the last one.
    const int width = source.config().width;
    std::vector<uint8_t> out(std::size_t(width) * 4 * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = source.pixelOf(0, x, y);
            std::memcpy(out.data() + (std::size_t(y) * width + x) * 4, &v, 4);
        }
    }
    return out;
}

} // namespace

// The names are no guide to the entries: "ARGB" maps to BGRA, NV12 counts as form 0, and H264 has
// no pixel format but still form 1. "yuv2" and "YUV2" are different codes with the same result.
TEST(ColorConverter, FourCCTable)
{
    struct Case {
        const char* fourcc;
        AVPixelFormat format;
        int form;
    };
    const Case cases[] = {
        {"UYVY", AV_PIX_FMT_UYVY422, 1}, {"YUY2", AV_PIX_FMT_YUYV422, 1}, {"yuv2", AV_PIX_FMT_UYVY422, 1},
        {"YV12", AV_PIX_FMT_YUV420P, 1}, {"RGBA", AV_PIX_FMT_ARGB, 0},    {"ARGB", AV_PIX_FMT_BGRA, 0},
        {"ABGR", AV_PIX_FMT_RGBA, 0},    {"RGB ", AV_PIX_FMT_BGR24, 0},   {"NV12", AV_PIX_FMT_NV12, 0},
        {"RB10", AV_PIX_FMT_BGRA, 0},    {"YUV2", AV_PIX_FMT_UYVY422, 1}, {"H264", AV_PIX_FMT_NONE, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapFourCC2PixelFormat(fourccOf(c.fourcc)), c.format) << c.fourcc;
        EXPECT_EQ(mapFourCC2ImageFormat(fourccOf(c.fourcc)), c.form) << c.fourcc;
    }
}

// Width 30 is padded to a luma stride of 32, and the chroma width of 15 to 16. With 10 rows, V
// starts at byte 320, U at 400 and alpha at 480, all measured from the Y plane.
TEST(ColorConverter, CreateIPPFrameLayout)
{
    MediaFramePtr frame(CreateIPPFrame(30, 10, 1, 1));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->mediaType, MEDIA_KIND_VIDEO);
    EXPECT_EQ(frame->frameForm, FRAME_FORM_YUV);
    EXPECT_EQ(frame->yuv.layout, YUV_LAYOUT_YV12);
    EXPECT_EQ(frame->pts, -1);
    const MEDIA_FRAME_YUV& yuv = frame->yuv;
    EXPECT_EQ((std::vector<int>{yuv.stride[0], yuv.stride[1], yuv.stride[2], yuv.stride[3]}),
              (std::vector<int>{32, 16, 16, 32}));
    // Y, then V (plane 2), then U (plane 1), then alpha.
    EXPECT_EQ(yuv.plane[2] - yuv.plane[0], 32 * 10);
    EXPECT_EQ(yuv.plane[1] - yuv.plane[2], 16 * 5);
    EXPECT_EQ(yuv.plane[3] - yuv.plane[1], 16 * 5);
    // The last byte of a plane lies in the padding, so the fill must cover whole strides and not
    // just the visible width. 16 and 128 are black in limited-range YUV; 255 is opaque alpha.
    EXPECT_EQ(yuv.plane[0][32 * 10 - 1], 16);
    EXPECT_EQ(yuv.plane[1][0], 128);
    EXPECT_EQ(yuv.plane[2][16 * 5 - 1], 128);
    EXPECT_EQ(yuv.plane[3][32 * 10 - 1], 255);

    MediaFramePtr plain(CreateIPPFrame(30, 10, 0, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->yuv.plane[3], nullptr);
    // A width of 0 gives a null frame instead of an empty one.
    EXPECT_FALSE(MediaFramePtr(CreateIPPFrame(0, 10, 0, 0)));
}

TEST(ColorConverter, OddHeightIsConvertedWithEvenRows)
{
    auto source = makeRef<TestVideoSource>(TestVideoSource::Config{FourCC::ARGB, 1920, 1081});
    // Each channel changes from row to row, so an output shifted by a row would not match. Pixel
    // (1, 1) has blue 8, green 3 and red 7, which makes 0xFF070308.
    source->pixel = [](int, int x, int y) {
        return uint32_t((x * 3 + y * 5) & 0xFF) | uint32_t((x + 2 * y) & 0xFF) << 8 | uint32_t((y * 7) & 0xFF) << 16 |
               0xFF000000u;
    };
    auto converter = converterFor(source.get(), 1920, 1080, FourCC::YV12);
    ASSERT_EQ(converter->Start(), S_OK);
    const Snapshot snapshot = take(converter.get());
    ASSERT_TRUE(snapshot.pointer);
    EXPECT_EQ(snapshot.converted, 1u);
    EXPECT_EQ(snapshot.width, 1920);
    EXPECT_EQ(snapshot.height, 1080);
    std::vector<uint8_t> pixels = packedPixels(*source.get(), 1080);
    std::vector<uint8_t> expected(1920 * 1080 * 3 / 2);
    // The reference is computed from the first 1080 rows alone. A match shows that row 1081 was
    // dropped and the picture was not scaled from 1081 rows to 1080.
    ASSERT_EQ(ippRGB32ToYUV420(pixels.data(), expected.data(), 1920, 1080), ippStsNoErr);
    EXPECT_TRUE(std::equal(snapshot.y.begin(), snapshot.y.end(), expected.begin()));
    converter->Control(CAPTURE_CONTROL_STOP, nullptr);
}

// Four locks meet a source with a single frame. In mode 0 the same frame comes back each time; in
// mode 1 it is handed out once, and later locks return without a frame.
TEST(ColorConverter, LatestFrameRepeatsAndOnDemandHandsEachFrameOnce)
{
    struct Case {
        uint8_t onDemand;
        std::vector<bool> present;
    };
    const Case cases[] = {
        {0, {true, true, true, true}},
        {1, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.onDemand));
        TestVideoSource::Config config{FourCC::ARGB, 64, 48};
        config.availableFrames = 1; // the source is slower than the consumer
        auto source = makeRef<TestVideoSource>(config);
        auto converter = converterFor(source.get(), 64, 48, FourCC::YV12, c.onDemand);
        ASSERT_EQ(converter->Start(), S_OK);
        std::vector<bool> present;
        const MEDIA_FRAME* first = nullptr;
        for (std::size_t i = 0; i < c.present.size(); ++i) {
            const Snapshot snapshot = take(converter.get());
            present.push_back(snapshot.pointer != nullptr);
            if (snapshot.pointer) {
                first = first ? first : snapshot.pointer;
                // A repeated frame must be the very same buffer, not a new conversion of the same
                // picture.
                EXPECT_EQ(snapshot.pointer, first);
                // Full-range grey maps to luma 16 to 235: grey 0 gives 16, 255 gives 235, and 128
                // gives 16 + 109 = 125. The tolerance of 2 allows for rounding in the converter.
                EXPECT_NEAR(snapshot.y[0], 16 + greyLevel(0) * 219 / 255, 2);
            }
        }
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(source->framesGiven(), 1);
        converter->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}

TEST(ColorConverter, VideoSourceIsReadOnceItHasDeliveredAFrame)
{
    // A source of kind 2 tells its pixel format only after its first frame; the first two lock
    // attempts find nothing.
    TestVideoSource::Config config{FourCC::ARGB, 64, 48};
    config.kind = VAVStreamTypeVideo;
    config.missingFirst = 2;
    auto source = makeRef<TestVideoSource>(config);
    auto converter = converterFor(source.get(), 64, 48, FourCC::YV12);
    ASSERT_EQ(converter->Start(), S_OK);
    EXPECT_EQ(source->framesGiven(), 0) << "no conversion at Start";
    const Snapshot snapshot = take(converter.get());
    ASSERT_TRUE(snapshot.pointer);
    EXPECT_EQ(snapshot.width, 64);
    // Two empty attempts and the one that brought the frame make at least three.
    EXPECT_GE(source->locks(), 3);
    converter->Control(CAPTURE_CONTROL_STOP, nullptr);
}

namespace {

// Ten bits per channel, red lowest and the top two bits zero. Nothing wraps within 64x48: the
// largest red is 63 * 16 + 3 = 1011. The added 3, 1 and 2 keep the low two bits non-zero, so
// cutting a value to eight bits really loses something. The unnamed first argument is the frame
// index.
uint32_t tenBitPixel(int, int x, int y)
{
    const uint32_t r = uint32_t(x * 16 + 3) & 0x3FF;
    const uint32_t g = uint32_t(y * 20 + 1) & 0x3FF;
    const uint32_t b = uint32_t((x + y) * 8 + 2) & 0x3FF;
    return r | g << 10 | b << 20;
}

} // namespace

TEST(ColorConverter, TenBitScreenFramesTakeThePictoraPath)
{
    auto source = makeRef<TestVideoSource>(TestVideoSource::Config{FourCC::RB10, 64, 48});
    source->pixel = tenBitPixel;
    auto converter = converterFor(source.get(), 64, 48, FourCC::YV12);
    ASSERT_EQ(converter->Start(), S_OK);
    const Snapshot snapshot = take(converter.get());
    ASSERT_TRUE(snapshot.pointer);
    std::vector<uint8_t> pixels = packedPixels(*source.get(), 48);
    // Luma takes 64 * 48 = 3072 bytes and each chroma plane 768. V comes first at 3072, then U at
    // 3840, so the two comparisons below must not be swapped.
    std::vector<uint8_t> expected(64 * 48 + 2 * 32 * 24);
    fast_R10G10B10A2ToYUV420(pixels.data(), expected.data(), 64, 48);
    EXPECT_TRUE(std::equal(snapshot.y.begin(), snapshot.y.end(), expected.begin()));
    EXPECT_TRUE(std::equal(snapshot.v.begin(), snapshot.v.end(), expected.begin() + 64 * 48));
    EXPECT_TRUE(std::equal(snapshot.u.begin(), snapshot.u.end(), expected.begin() + 64 * 48 + 32 * 24));
    converter->Control(CAPTURE_CONTROL_STOP, nullptr);
}

// The same pixels go in as a screen and as a camera source; only the row order of the output may
// differ.
TEST(ColorConverter, TenBitToEightBitRgbKeepsTheTopBitsOfEachChannel)
{
    struct Case {
        int32_t kind;
        bool flipped; // rows written bottom-up
    };
    for (const Case& c : {Case{VAVStreamTypeScreen, true}, Case{VAVStreamTypeCamera, false}}) {
        SCOPED_TRACE(c.kind);
        TestVideoSource::Config config{FourCC::RB10, 64, 48};
        config.kind = c.kind;
        auto source = makeRef<TestVideoSource>(config);
        source->pixel = tenBitPixel;
        auto converter = converterFor(source.get(), 64, 48, FourCC::ARGB);
        ASSERT_EQ(converter->Start(), S_OK);
        const Snapshot snapshot = take(converter.get());
        ASSERT_TRUE(snapshot.pointer);
        // ASSERT, because rgbAt does not check its range.
        ASSERT_EQ(snapshot.rgb.size(), 64u * 48 * 4);
        for (int y = 0; y < 48; y += 7) {
            for (int x = 0; x < 64; x += 5) {
                // Pixel (5, 7) has red 83, green 141 and blue 98. Shifted right by two they are
                // 20, 35 and 24, which gives 0x142318. For the flipped case it is read from row 47
                // - 7 = 40.
                const uint32_t v = tenBitPixel(0, x, y);
                const uint32_t red = (v & 0x3FF) >> 2;
                const uint32_t green = ((v >> 10) & 0x3FF) >> 2;
                const uint32_t blue = ((v >> 20) & 0x3FF) >> 2;
                EXPECT_EQ(snapshot.rgbAt(x, c.flipped ? 47 - y : y), blue | green << 8 | red << 16) << x << "," << y;
            }
        }
        converter->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}

TEST(ColorConverter, CameraRgbComesOutUpright)
{
    TestVideoSource::Config config{FourCC::RGB, 64, 48};
    config.kind = VAVStreamTypeCamera;
    config.bottomUp = true;
    auto source = makeRef<TestVideoSource>(config);
    source->pixel = [](int, int, int y) { return y < 24 ? 0xFFFFFFu : 0u; }; // white above, black below
    auto converter = converterFor(source.get(), 64, 48, FourCC::YV12);
    ASSERT_EQ(converter->Start(), S_OK);
    const Snapshot snapshot = take(converter.get());
    ASSERT_TRUE(snapshot.pointer);
    for (int x = 0; x < 64; x += 9) {
        // Rows 2 and 45 lie well away from the edge at row 24, so chroma or scaling blur there
        // cannot matter. White should come near 235 and black near 16.
        EXPECT_GT(snapshot.lumaAt(x, 2), 200) << x;
        EXPECT_LT(snapshot.lumaAt(x, 45), 40) << x;
    }
    converter->Control(CAPTURE_CONTROL_STOP, nullptr);
}

// Frames are 960x540 for a 1920x1080 source, so crop coordinates are halved. {200, 100, 1799, 999}
// becomes columns 100 to 899 and rows 50 to 499, which is 800x450. In the second case the far
// edges would pass the frame and stop at 959 and 539, leaving 860x490.
TEST(ColorConverter, CropIsScaledToTheFrameAndKeptInsideIt)
{
    struct Case {
        const char* name;
        tagRECT crop; // in the source's coordinates, twice the frame's
        int width, height;
    };
    const Case cases[] = {
        {"halved", {200, 100, 1799, 999}, 800, 450},
        {"partly beyond the frame", {200, 100, 2200, 1300}, 860, 490},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVideoSource::Config config{FourCC::ARGB, 960, 540};
        config.sourceWidth = 1920;
        config.sourceHeight = 1080;
        auto source = makeRef<TestVideoSource>(config);
        // White on [100, 899] x [50, 499], black around it.
        source->pixel = [](int, int x, int y) {
            return x >= 100 && x <= 899 && y >= 50 && y <= 499 ? 0xFFFFFFFFu : 0xFF000000u;
        };
        auto converter = converterFor(source.get(), c.width, c.height, FourCC::YV12);
        converter->SetCropRect(c.crop);
        ASSERT_EQ(converter->Start(), S_OK);
        const Snapshot snapshot = take(converter.get());
        ASSERT_TRUE(snapshot.pointer);
        ASSERT_EQ(snapshot.width, c.width);
        EXPECT_GT(snapshot.lumaAt(0, 0), 200);
        // Output (799, 449) is frame pixel (899, 499), the last white one, and (0, 0) is (100,
        // 50), the first. A crop off by one pixel at either corner would reach black.
        EXPECT_GT(snapshot.lumaAt(799, 449), 200);
        if (c.width > 800) {
            // Output (805, 10) is frame pixel (905, 60), just right of the white area. Black here
            // shows that the larger crop was cut off at the frame and not squeezed into the
            // smaller size.
            EXPECT_LT(snapshot.lumaAt(805, 10), 40);
            EXPECT_LT(snapshot.lumaAt(c.width - 1, c.height - 1), 40);
        } else {
            EXPECT_GT(*std::min_element(snapshot.y.begin(), snapshot.y.end()), 200);
        }
        converter->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}

// Closing the encoder has to reach through the converter: it must release a LockFrame that no
// frame will ever answer, and pass the stop on to the source.
TEST(ColorConverter, CloseReturnsWhileTheEncoderWaitsOnDemand)
{
    // A format the converter has no entry for: its worker ends and no frame ever comes.
    auto source = makeRef<TestVideoSource>(TestVideoSource::Config{fourccOf("XXXX"), 64, 48});
    auto converter = converterFor(source.get(), 64, 48, FourCC::YV12);
    ICaptureStreamEx* output = nullptr;
    ASSERT_EQ(converter->GetOutputStream(&output), S_OK);
    auto filter = makeRef<CVideoCaptureEncoder>(0);
    _StreamEncodeSetting setting = videoSetting(FourCC::C264, 25);
    filter->SetEncodeSetting(&setting);
    filter->SetInputStream(output);
    // Gives back the reference that GetOutputStream handed out; from here on the filter is the one
    // using the stream.
    output->Release();
    ASSERT_EQ(filter->Init(), S_OK);
    filter->Start();
    // Gives the encoder time to start and settle into its wait for a frame, so Close meets a
    // blocked consumer and not one that has yet to begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Runs on a thread of its own so that the test can put a limit of 10 s on it.
    auto closed = std::async(std::launch::async, [&] { filter->Close(); });
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(source->stops(), 1) << "the stop goes on to the converter's input";
    MEDIA_FRAME* frame = nullptr;
    // After the stop a lock must fail instead of waiting again.
    EXPECT_EQ(converter->LockFrame(&frame), E_FAIL);
    converter->UnlockFrame(frame);
}
