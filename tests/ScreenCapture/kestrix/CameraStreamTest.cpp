// The camera stream over the fake machine: the modes it offers and picks, the frames it hands out
// and how it stops.

#include "KestrixFixtures.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/_CaptureStreamProperty.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using kestrix_test::FixedRange;
using kestrix_test::Mode;
using kestrix_test::SpanRange;

namespace {

// The count goes in as the capacity of the array and comes back as the number of entries written,
// to which the vector is then cut.
std::vector<float> framerates(IVideoStreamCtrl* control, int capacity = 16)
{
    std::vector<float> rates(size_t(capacity), -1.0f);
    int count = capacity;
    EXPECT_EQ(control->GetFramerateList(rates.data(), &count), S_OK);
    rates.resize(size_t(count));
    return rates;
}

} // namespace

class CameraStreamTest : public KestrixTest {};

TEST_F(CameraStreamTest, BuildsTheModeListFromASpanOfRatesWithoutTheDuplicate)
{
    CameraStream stream = listAndCreate({camera("span", {Mode("YUY2", 640, 480, {SpanRange(1, 30)})})});
    ASSERT_EQ(stream.source->Init(), S_OK);
    // 10^7 (the span's own entry), then the table's times from 333333 to 10^7; the second
    // 10^7 is gone. Read back as rates, fastest first.
    const std::vector<float> rates = framerates(stream.control.get());
    // The times are in units of 100 ns, so a rate is 10^7 divided by the time: 333333 gives
    // 30.00003, which is why the comparison below allows 1e-3.
    const std::vector<float> expected = {30, 25, 20, 15, 10, 7.5f, 5, 2, 1};
    ASSERT_EQ(rates.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(rates[i], expected[i], 1e-3) << "entry " << i;
    }
}

TEST_F(CameraStreamTest, PicksThePlanarModeFirstAndOrdersCodesSizesAndRates)
{
    CameraStream stream = listAndCreate(
        {camera("mixed", {Mode("MJPG", 1920, 1080, {FixedRange(1, 30)}), Mode("YUY2", 640, 480, {FixedRange(1, 30)}),
                          Mode("YUY2", 1280, 720, {FixedRange(1, 10)}), Mode("y420", 320, 240, {FixedRange(1, 15)}),
                          Mode("NV12", 1920, 1080, {FixedRange(1, 60)}), Mode("YUY2", 0, 480, {FixedRange(1, 30)}),
                          Mode("UYVY", 800, 600, {})})});
    ASSERT_EQ(stream.source->Init(), S_OK);
    // The planar mode wins although it stands fourth in the camera's list and has the smallest
    // picture and a rate of only 15.
    int code = -1;
    stream.control->GetFormat(&code);
    EXPECT_EQ(code, 0);

    // Unknown subtypes, empty pictures and modes without rates are left out.
    int codes[8] = {};
    // The capacity is larger than the expected three entries, so an extra code would show up in
    // the comparison.
    int count = 8;
    ASSERT_EQ(stream.control->GetFormatList(codes, &count), S_OK);
    EXPECT_EQ(std::vector<int>(codes, codes + count), (std::vector<int>{0, 1, 7}));

    // A format comes with its largest picture.
    ASSERT_EQ(stream.control->SetFormat(1), S_OK);
    int width = 0;
    int height = 0;
    stream.control->GetSize(&width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    int widths[4] = {};
    int heights[4] = {};
    count = 4;
    ASSERT_EQ(stream.control->GetSizeList(widths, heights, &count), S_OK);
    // Of the three YUY2 modes the one with width 0 does not count, which leaves 1280 x 720 and
    // then 640 x 480.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(widths[1], 640);
    EXPECT_EQ(heights[1], 480);
    // The only 800 x 600 mode has no rates and belongs to another subtype, so that size cannot be
    // chosen. A refused size or format leaves the selection alone: the code is still 1 afterwards.
    EXPECT_EQ(stream.control->SetSize(800, 600), E_FAIL);
    EXPECT_EQ(stream.control->SetFormat(5), E_FAIL);
    stream.control->GetFormat(&code);
    EXPECT_EQ(code, 1);
}

TEST_F(CameraStreamTest, CameraOfferingOnly2vuyGetsCode2AtItsLargestSizeAndHighestRate)
{
    // Two modes share the largest size, and the one limited to 15 frames a second is listed first,
    // so taking the first match would give the wrong rate.
    CameraStream stream = listAndCreate(
        {camera("built-in", {Mode("2vuy", 640, 480, {SpanRange(1, 30)}), Mode("2vuy", 1280, 720, {SpanRange(1, 15)}),
                             Mode("2vuy", 1280, 720, {SpanRange(1, 30)})})});
    ASSERT_EQ(stream.source->Init(), S_OK);
    int code = -1;
    int width = 0;
    int height = 0;
    float rate = 0;
    stream.control->GetFormat(&code);
    stream.control->GetSize(&width, &height);
    stream.control->GetFramerate(&rate);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_NEAR(rate, 30.0f, 1e-3);

    StreamInfo info = PreparedStreamInfo();
    ASSERT_EQ(stream.source->GetStreamInfo(&info), S_OK);
    EXPECT_EQ(info.mediaType, 2);
    EXPECT_EQ(info.fourcc, FourCC::UYVY);
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.preset16, -1) << "the rest of the record stays as the caller prepared it";
    EXPECT_EQ(info.preset1268, -1);
}

TEST_F(CameraStreamTest, SetFramerateTakesARateWithinHalfAFrame)
{
    auto device = camera("rates", {Mode("YUY2", 640, 480, {FixedRange(1, 25), FixedRange(1, 30)})});
    CameraStream stream = listAndCreate({device});
    ASSERT_EQ(stream.source->Init(), S_OK);
    // Starting from 25 makes the following change to 30 visible.
    ASSERT_EQ(stream.control->SetFramerate(25.0f), S_OK);

    // 29.5 is exactly half a frame from 30, so the limit itself still counts as a match.
    EXPECT_EQ(stream.control->SetFramerate(29.5f), S_OK);
    float rate = 0;
    stream.control->GetFramerate(&rate);
    EXPECT_NEAR(rate, 30.0f, 1e-3);
    // The choice reaches the device too, as a shortest frame duration with a timescale of 30.
    EXPECT_EQ(device->activeVideoMinFrameDuration().timescale, 30);

    // 27 is 2 away from 25 and 3 away from 30, so neither fits, and the rate chosen before stays
    // in force.
    EXPECT_EQ(stream.control->SetFramerate(27.0f), E_FAIL);
    stream.control->GetFramerate(&rate);
    EXPECT_NEAR(rate, 30.0f, 1e-3);
}

TEST_F(CameraStreamTest, ListsAreZeroedAndCutAtTheirCapacity)
{
    CameraStream stream = listAndCreate({camera("span", {Mode("YUY2", 640, 480, {SpanRange(1, 30)})})});
    ASSERT_EQ(stream.source->Init(), S_OK);
    // The array has four elements but a capacity of 2 is passed, so the -1 in the third shows
    // whether the list kept to its limit.
    float rates[4] = {-1, -1, -1, -1};
    int count = 2;
    ASSERT_EQ(stream.control->GetFramerateList(rates, &count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(rates[0], 30.0f, 1e-3);
    EXPECT_NEAR(rates[1], 25.0f, 1e-3);
    EXPECT_EQ(rates[2], -1.0f) << "written past the capacity";

    // Here the capacity exceeds the single format, and the unused elements have to come back as 0
    // instead of -1.
    int codes[3] = {-1, -1, -1};
    count = 3;
    ASSERT_EQ(stream.control->GetFormatList(codes, &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(codes[1], 0) << "zeroed up to the capacity";
    EXPECT_EQ(codes[2], 0);
    EXPECT_EQ(stream.control->GetFormatList(codes, nullptr), E_POINTER);
}

TEST_F(CameraStreamTest, ReadsBackA30000Over1001RateAsWholeFrames)
{
    CameraStream stream = listAndCreate({camera("ntsc", {Mode("YUY2", 320, 240, {FixedRange(1001, 30000)})})});
    ASSERT_EQ(stream.source->Init(), S_OK);
    ASSERT_EQ(stream.source->Start(), S_OK);
    MEDIA_FRAME* frame = nullptr;
    ASSERT_EQ(lockFrame(stream.source.get(), &frame), S_OK);
    // 30000/1001 is about 29.97, and the fraction is dropped rather than rounded up to 30. The
    // duration follows from the whole rate: 10000000 / 29 = 344827 units of 100 ns.
    EXPECT_EQ(frame->duration, 10000000 / 29);
    // The frame goes back before the stop below, which waits for frames that are still held.
    stream.source->UnlockFrame(frame);
    float rate = 0;
    stream.control->GetFramerate(&rate);
    EXPECT_NEAR(rate, 29.0f, 1e-3);
    stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
}

TEST_F(CameraStreamTest, ReportsItselfAsACameraAndLeavesOtherPropertiesAlone)
{
    CameraStream stream = listAndCreate({camera("cam", {Mode("YUY2", 320, 240, {FixedRange(1, 30)})})});
    auto property = queryRef<ICaptureStreamProperty>(stream.source.get());
    ASSERT_TRUE(property.get());
    _CaptureStreamProperty record;
    // A fill other than zero makes any write to the record visible, even a write of zeros.
    std::memset(&record, 0x5A, sizeof record);
    const _CaptureStreamProperty before = record;
    // A property the stream does not know is answered with success, so the untouched record is the
    // caller's only sign of it.
    EXPECT_EQ(property->GetProperty(CaptureStreamPropertyEnum(5), &record), S_OK);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(property->GetProperty(CaptureStreamPropertySourceKind, &record), S_OK);
    EXPECT_EQ(record.value, 7);
    EXPECT_EQ(stream.stop->Control(CAPTURE_CONTROL_FRAME_RATE, nullptr), S_OK);
}

TEST_F(CameraStreamTest, RefusesACameraInUseSuspendedOrGone)
{
    enum class Fault { InUse, Suspended, Disconnected };
    for (const Fault fault : {Fault::InUse, Fault::Suspended, Fault::Disconnected}) {
        SCOPED_TRACE(int(fault));
        auto device = camera("cam", {Mode("YUY2", 320, 240, {FixedRange(1, 30)})});
        CameraStream stream = listAndCreate({device});
        // Two streams share the camera: the first is not initialised yet and tests Init, the
        // second tests Start and LockFrame.
        CameraStream second = createStream(0);
        // This must come before the fault is set, because Init refuses a camera in that state. The
        // assignment that follows sets inUse or suspended to true, or connected to false.
        ASSERT_EQ(second.source->Init(), S_OK);
        (fault == Fault::InUse       ? device->inUse
         : fault == Fault::Suspended ? device->suspended
                                     : device->connected) = fault != Fault::Disconnected;
        EXPECT_EQ(stream.source->Init(), E_FAIL);
        EXPECT_EQ(second.source->Start(), E_FAIL);
        // Starts as a non-null value, so the null found afterwards proves that a failing LockFrame
        // clears the caller's pointer.
        MEDIA_FRAME* frame = reinterpret_cast<MEDIA_FRAME*>(1);
        EXPECT_EQ(second.source->LockFrame(&frame), E_FAIL);
        EXPECT_EQ(frame, nullptr);
    }
}

TEST_F(CameraStreamTest, LockFrameGivesUpAfterAboutOneAndAHalfSecondsWithoutFrames)
{
    auto device = camera("silent", {Mode("YUY2", 320, 240, {FixedRange(1, 30)})});
    device->silent = true;
    CameraStream stream = listAndCreate({device});
    ASSERT_EQ(stream.source->Init(), S_OK);
    ASSERT_EQ(stream.source->Start(), S_OK);
    const auto started = std::chrono::steady_clock::now();
    MEDIA_FRAME* frame = nullptr;
    EXPECT_EQ(stream.source->LockFrame(&frame), E_FAIL);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(frame, nullptr);
    // The lower bound leaves 100 ms of tolerance below the nominal wait. The upper one is wide so
    // that a loaded machine passes and only a hang fails.
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_LT(waited, std::chrono::seconds(60));
    stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
}

TEST_F(CameraStreamTest, StopWaitsUntilTheConsumerGivesItsFrameBack)
{
    auto device = camera("cam", {Mode("YUY2", 320, 240, {FixedRange(1, 30)})});
    CameraStream stream = listAndCreate({device});
    ASSERT_EQ(stream.source->Init(), S_OK);
    ASSERT_EQ(stream.source->Start(), S_OK);
    EXPECT_TRUE(device->autoWhiteBalance);
    EXPECT_TRUE(device->autoExposure);
    EXPECT_EQ(device->configurationHolders(), 1) << "held while the camera runs";
    MEDIA_FRAME* frame = nullptr;
    ASSERT_EQ(lockFrame(stream.source.get(), &frame), S_OK);

    std::atomic<bool> stopped{false};
    // The stop blocks while a frame is held, so it runs on a thread of its own; the flag is set
    // only once the call has returned.
    std::thread stopper([&] {
        stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
        stopped = true;
    });
    // Gives the stopper time to reach its wait, so that a stop that ignores the held frame would
    // be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(stopped) << "stopped while the consumer held a frame";
    // The held frame is still whole.
    EXPECT_EQ(frame->yuv.width, 320);
    // Giving the frame back is what lets the stop finish; joining before this would wait forever.
    EXPECT_EQ(stream.source->UnlockFrame(frame), S_OK);
    stopper.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(stream.source->LockFrame(&frame), E_FAIL);
    const auto session = kestrix_test::FakeCameraBackend::instance().sessions().back();
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(device->configurationHolders(), 0);

    // Initialised again, the stream has one output in the session, not two.
    ASSERT_EQ(stream.source->Init(), S_OK);
    // Init runs a second time on the same session, so the output of the first run must not remain
    // beside a new one.
    EXPECT_EQ(session->outputCount(), 1u);
    ASSERT_EQ(stream.source->Start(), S_OK);
    ASSERT_EQ(lockFrame(stream.source.get(), &frame), S_OK);
    stream.source->UnlockFrame(frame);
}

namespace {

// The mode sets the size the stream hands out, while the delivered subtype and size describe what
// the fake really sends. Where the sizes differ, the stream has to scale.
struct ConversionCase {
    const char* mode;      // subtype of the camera's mode, 320 x 240
    const char* delivered; // subtype of the frames the camera sends
    int width, height;     // their size
    uint8_t u, v;          // the planes code 0 hands out
};

} // namespace

TEST_F(CameraStreamTest, HandsOutPlanarFramesAsYThenUThenV)
{
    // The fake stores its planes as Y 0x10, then 0x40, then 0xC0; 'YV12' stores V before U.
    const ConversionCase cases[] = {
        {"y420", "y420", 320, 240, 0x40, 0xC0}, // copied as it is
        {"YV12", "YV12", 320, 240, 0xC0, 0x40}, // planes swapped
        {"YV12", "YV12", 640, 480, 0xC0, 0x40}, // scaled
        {"y420", "y420", 160, 120, 0x40, 0xC0},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " from " + c.delivered + " " + std::to_string(c.width));
        auto device = camera("cam", {Mode(c.mode, 320, 240, {FixedRange(1, 30)})});
        device->frameSubtype = fourccOf(c.delivered);
        device->frameWidth = c.width;
        device->frameHeight = c.height;
        CameraStream stream = listAndCreate({device});
        ASSERT_EQ(stream.source->Init(), S_OK);
        ASSERT_EQ(stream.source->Start(), S_OK);
        MEDIA_FRAME* frame = nullptr;
        ASSERT_EQ(lockFrame(stream.source.get(), &frame), S_OK);
        ASSERT_EQ(frame->yuv.layout, 2u);
        // The offsets below assume a picture 320 wide, so a wrong size ends the test before they
        // are used.
        ASSERT_EQ(frame->yuv.width, 320);
        // The planes lie back to back without padding: U starts 76800 bytes after Y, and V 19200
        // bytes after U.
        EXPECT_EQ(frame->yuv.plane[1], frame->yuv.plane[0] + 320 * 240);
        EXPECT_EQ(frame->yuv.plane[2], frame->yuv.plane[1] + 320 * 240 / 4);
        // Samples the middle of the picture: (160, 120) in Y, which is (80, 60) in the chroma
        // planes of half the width and height.
        EXPECT_EQ(frame->yuv.plane[0][320 * 120 + 160], 0x10);
        // For 'YV12' the fake's second plane, 0x40, is V and its third, 0xC0, is U, so the
        // expected values are the reverse of those for 'y420'.
        EXPECT_EQ(frame->yuv.plane[1][160 * 60 + 80], c.u);
        EXPECT_EQ(frame->yuv.plane[2][160 * 60 + 80], c.v);
        stream.source->UnlockFrame(frame);
        stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}

TEST_F(CameraStreamTest, ScalesPackedFramesToTheChosenSize)
{
    auto device = camera("cam", {Mode("YUY2", 160, 120, {FixedRange(1, 30)})});
    // The camera sends frames of twice the mode's width and height, which forces the stream to
    // scale them down.
    device->frameWidth = 320;
    device->frameHeight = 240;
    CameraStream stream = listAndCreate({device});
    ASSERT_EQ(stream.source->Init(), S_OK);
    ASSERT_EQ(stream.source->Start(), S_OK);
    MEDIA_FRAME* frame = nullptr;
    ASSERT_EQ(lockFrame(stream.source.get(), &frame), S_OK);
    EXPECT_EQ(frame->yuv.width, 160);
    // Packed 4:2:2 takes two bytes a pixel, so a row of 160 pixels is 320 bytes.
    EXPECT_EQ(frame->yuv.stride[0], 320);
    // Every byte of the fake's frame holds its number: a uniform picture scales to itself.
    const uint8_t value = frame->yuv.plane[0][0];
    // A buffer left at zero would also be uniform, so the value itself must not be 0.
    EXPECT_GT(value, 0);
    // Mismatches are counted and checked once, so a bad picture gives a single failure instead of
    // up to 38400.
    int differing = 0;
    for (int i = 0; i < 160 * 120 * 2; ++i) {
        differing += frame->yuv.plane[0][i] != value;
    }
    EXPECT_EQ(differing, 0);
    stream.source->UnlockFrame(frame);
    stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
}
