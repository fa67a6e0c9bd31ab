// A synthetic screen through the colour converter and the video encode filter: an H.264 stream
// whose packets decode to the source's pictures, stamped on the frame grid.

#include "DecodeHelpers.h"
#include "SolvaneDoubles.h"

#include "solvane/CColorConverterSourceEx.h"
#include "solvane/CVideoCaptureEncoder.h"

#include <gtest/gtest.h>

// Sends thirty synthetic ARGB frames through the colour converter and the H.264 encode filter
// under a hand-driven clock, then checks packet stamps and decoded pictures. The converter's YV12
// output is the filter's input, and a recording stream collects what the filter writes. Clock,
// setting, input and output are set before Init, and the clock must be held before Abort.
TEST(VideoPath, ScreenFramesBecomeADecodableStreamOnTheGrid)
{
    constexpr int kFrames = 30;
    constexpr uint64_t kIntervalNS = 1000000000ull / 30;
    ManualClock clock;
    auto source = makeRef<TestVideoSource>(TestVideoSource::Config{FourCC::ARGB, 320, 240});
    auto converter = makeRef<CColorConverterSourceEx>();
    converter->SetOutputResolution(320, 240);
    ASSERT_EQ(converter->SetInputStream(source.get()), S_OK);
    converter->SetOutputFormat(FourCC::YV12);
    ICaptureStreamEx* converted = nullptr;
    ASSERT_EQ(converter->GetOutputStream(&converted), S_OK);

    auto stream = makeRef<RecordingStream>();
    auto filter = makeRef<CVideoCaptureEncoder>(0);
    _StreamEncodeSetting setting = videoSetting(FourCC::C264, 30);
    filter->SetClock(&clock);
    filter->SetEncodeSetting(&setting);
    filter->SetInputStream(converted);
    converted->Release();
    filter->SetOutputStream(stream.get());
    ASSERT_EQ(filter->Init(), S_OK);
    filter->Start();
    // Frame 0 falls at time 0, so thirty frames need 29 intervals: 29 x 33333333 = 966666657 ns.
    clock.runUntil((kFrames - 1) * kIntervalNS);
    ASSERT_TRUE(clock.waitUntilHeld());
    filter->Abort();
    clock.release();
    filter->Close();

    const auto packets = stream->packets();
    ASSERT_EQ(packets.size(), std::size_t(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        // Multiplying before dividing keeps truncation from adding up: k = 4 gives 133333332 / 100
        // = 1333333, not 4 x 333333 = 1333332.
        EXPECT_EQ(packets[std::size_t(k)].pts, int64_t(k * kIntervalNS / 100)) << k;
    }
    const auto pictures = decodeH264(packets, stream->annexBExtradata());
    ASSERT_EQ(pictures.size(), std::size_t(kFrames));
    for (int k = 0; k < kFrames; ++k) {
        EXPECT_EQ(pictures[std::size_t(k)].width, 320);
        EXPECT_EQ(pictures[std::size_t(k)].height, 240);
        // Grey 0 to 255 maps to luma 16 to 235; the margin of 3 absorbs encoding loss.
        EXPECT_NEAR(pictures[std::size_t(k)].meanLuma(), 16.0 + greyLevel(k) * 219.0 / 255.0, 3.0) << k;
    }
}
