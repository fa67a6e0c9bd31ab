// The encode filter base: the hardware bit rate, the fall-back to the software encoder, the
// parameter block handed to the encoder, and Close ending the worker from every wait.

#include "SolvaneDoubles.h"

#include "solvane/CCaptureBase.h"
#include "solvane/CVideoCaptureEncoder.h"

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The base alone: its worker runs only the base body.
class ProbeFilter : public CCaptureBase {
public:
    ProbeFilter() : CCaptureBase(nullptr) {}

protected:
    // The worker is stopped here, while the object is still a whole ProbeFilter and before its
    // base is taken down.
    ~ProbeFilter() override { StopThread(); }
};

// A recording encoder table: every codec opens, and create keeps the block it was given.
struct RecordedCreate {
    uint32_t codec = 0;
    // Holds a copy of the block, so the test can look at it after create has returned, whatever
    // the filter does with its own.
    std::unique_ptr<EncodeParamBlock> block;
};
// Global because the create function receives no user pointer through which it could reach the
// test.
RecordedCreate g_created;
// Only its address is used, as a handle that isn't null, so that the filter takes the encoder as
// opened.
int g_handle;

void* recordingCreate(uint32_t codec, EncodeParamBlock* block)
{
    g_created.codec = codec;
    g_created.block = std::make_unique<EncodeParamBlock>(*block);
    return &g_handle;
}
void recordingDestroy(void*) {}

const EncoderInfo* recordingLookup(unsigned int codec)
{
    // One static entry serves every lookup and has its codec overwritten each time. The pointer
    // stays valid for the whole run, but an earlier result shows the codec asked for last.
    static EncoderInfo info = [] {
        EncoderInfo described{};
        described.create = recordingCreate;
        described.destroy = recordingDestroy;
        return described;
    }();
    info.codec = codec;
    return &info;
}

bool finishesWithin(std::future<void>& done, int seconds)
{
    return done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
}

} // namespace

TEST(CaptureBase, HardwareBitRateRule)
{
    struct Case {
        int32_t width, height;
        double frameRate;
        CaptureQuality quality;
        int32_t expected;
    };
    // The values follow width x height x rate x 12 / d: 1920 x 1080 x 30 x 12 / 120 = 6220800, and
    // 1280 x 720 x 30 x 12 / 80 = 4147200. The smaller picture gets more bits per pixel through
    // its lower d. Lower quality then takes two thirds, 4147200, and higher takes one and a half
    // times, 9331200.
    const Case cases[] = {
        {1920, 1080, 30, CaptureQualityNormal, 6220800},   // d = 120 from width 1281 on
        {1280, 720, 30, CaptureQualityNormal, 4147200},    // width below 1281, height below 721: d = 80
        {1280, 800, 30, CaptureQualityNormal, 3072000},    // height 721 or more: d = 120
        {1920, 1080, 120, CaptureQualityNormal, 12441600}, // taken as 60
        {1920, 1080, 60, CaptureQualityNormal, 12441600},  {1920, 1080, 30, CaptureQualityLower, 4147200},
        {1920, 1080, 30, CaptureQualityHigher, 9331200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCaptureBase::HardwareBitRate(c.width, c.height, c.frameRate, c.quality), c.expected)
            << c.width << "x" << c.height << " at " << c.frameRate << " quality " << c.quality;
    }
}

TEST(CaptureBase, HardwareEncodersFallBackOrFail)
{
    struct Case {
        const char* codec;
        HRESULT init;
        const char* recorded; // the setting's codec read back
    };
    // Init answers a failure with S_FALSE, which the SUCCEEDED macro would let through, so the
    // tests compare exact codes.
    const Case cases[] = {
        {"CVTB", S_OK, "C264"},    // hardware with fall-back
        {"E264", S_OK, "C264"},    // the other hardware encoders fall back too
        {"VTHW", S_FALSE, "VTHW"}, // the platform encoder has none: Init fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        auto source = makeRef<TestVideoSource>(TestVideoSource::Config{FourCC::YV12, 320, 240});
        auto filter = makeRef<CVideoCaptureEncoder>(0);
        _StreamEncodeSetting setting = videoSetting(fourccOf(c.codec), 30);
        filter->SetEncodeSetting(&setting);
        filter->SetInputStream(source.get());
        EXPECT_EQ(filter->Init(), c.init);
        _StreamEncodeSetting readBack{};
        filter->GetEncodeSetting(&readBack);
        // After a fall-back the filter's own setting names the software codec that took over;
        // after a failed Init it still names the one asked for.
        EXPECT_EQ(readBack.codec, fourccOf(c.recorded));
        _EncoderExtradata* extradata = nullptr;
        if (c.init == S_OK) {
            ASSERT_EQ(filter->GetExtradata(&extradata), S_OK);
            // The software encoder must have its headers ready as soon as Init returns, before any
            // frame is encoded: both the SPS and the PPS have to be non-empty.
            EXPECT_EQ(extradata->kind, EXTRADATA_SPS_PPS);
            EXPECT_GT(extradata->length1, 0);
            EXPECT_GT(extradata->length2, 0);
        } else {
            EXPECT_EQ(filter->GetExtradata(&extradata), S_FALSE);
        }
        // Close is called after a failed Init as well and has to cope with a filter that never got
        // an encoder.
        filter->Close();
    }
}

TEST(CaptureBase, ParameterBlockCarriesTheSettingAndFileFormat)
{
    struct Case {
        const char* name;
        _StreamEncodeSetting setting;
        CaptureQuality quality;
        TestVideoSource::Config source;
        bool audio;
        // What the video bit rate field must hold; it isn't always a bit rate. The audio case
        // never compares this field or the frame rate.
        int32_t bitRateField;
        double frameRate;
    };
    _StreamEncodeSetting audio{};
    audio.encodeType = MEDIA_KIND_AUDIO;
    audio.codec = FourCC::AAC;
    audio.audioBitRate = 128000;
    TestVideoSource::Config audioSource{FourCC::PCM, 0, 0};
    audioSource.mediaType = MEDIA_KIND_AUDIO;
    audioSource.sampleRate = 48000;
    audioSource.channels = 2;
    _StreamEncodeSetting software = videoSetting(FourCC::C264, 30);
    software.videoBitRate = 5000000;
    // For hardware, 120 frames a second is cut to 60 and the field holds the computed rate, 1920 x
    // 1080 x 60 / 10 x 1.5 = 18662400. For software the field carries the quality value in place
    // of the 5000000 that was set.
    const Case cases[] = {
        {"hardware",
         videoSetting(FourCC::VTHW, 120),
         CaptureQualityHigher,
         {FourCC::YV12, 1920, 1080},
         false,
         CCaptureBase::HardwareBitRate(1920, 1080, 60, CaptureQualityHigher),
         60},
        {"software takes the quality",
         software,
         CaptureQualityLower,
         {FourCC::YV12, 320, 240},
         false,
         CaptureQualityLower,
         30},
        {"audio", audio, CaptureQualityNormal, audioSource, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the last case's record, so the check after Init can't pass on an old block.
        g_created = {};
        auto source = makeRef<TestVideoSource>(c.source);
        auto filter = makeRef<ProbeFilter>();
        _StreamEncodeSetting setting = c.setting;
        // A byte the filter knows nothing of travels with the copy.
        reinterpret_cast<uint8_t*>(&setting)[100] = 0x5A;
        // The recording table has to be in place before Init, since that is when the encoder is
        // created.
        filter->SetEncoderLookup(&recordingLookup);
        filter->SetEncodeSetting(&setting);
        filter->SetQuality(c.quality);
        filter->SetFileFormat(FourCC::CMP4);
        filter->SetInputStream(source.get());
        ASSERT_EQ(filter->Init(), S_OK);
        ASSERT_TRUE(g_created.block);
        const auto* bytes = reinterpret_cast<const uint8_t*>(g_created.block.get());
        // The block holds the video copy at its start and the audio copy at byte 6248. Only the
        // one matching the setting's kind may be filled.
        const std::size_t copyAt = c.audio ? 6248 : 0;
        const std::size_t otherAt = c.audio ? 0 : 6248;
        const EncodeSettingCopy& copy = c.audio ? g_created.block->audio : g_created.block->video;
        EXPECT_EQ(g_created.codec, setting.codec);
        EXPECT_EQ(copy.codec, setting.codec);
        // The copy leaves out the first 8 bytes of the setting, so byte 100 lands at 92 within it:
        // at 92 in the block for video and at 6248 + 92 = 6340 for audio.
        EXPECT_EQ(bytes[copyAt + 100 - 8], 0x5A);
        EXPECT_EQ(bytes[otherAt + 100 - 8], 0);
        uint32_t fileFormat = 0;
        // Read by its byte offset to pin the layout itself, and through memcpy because the bytes
        // can't be portably read as an integer in place.
        std::memcpy(&fileFormat, bytes + 14612, 4);
        EXPECT_EQ(fileFormat, FourCC::CMP4);
        if (c.audio) {
            EXPECT_EQ(copy.sampleRate, 48000);
            EXPECT_EQ(copy.channels, 2);
            EXPECT_EQ(copy.audioBitRate, 128000);
        } else {
            EXPECT_EQ(copy.width, c.source.width);
            EXPECT_EQ(copy.height, c.source.height);
            EXPECT_EQ(copy.videoBitRate, c.bitRateField);
            EXPECT_EQ(copy.frameRate, c.frameRate);
        }
        filter->Close();
    }
}

TEST(CaptureBase, CloseEndsTheWorkerFromEveryWait)
{
    // Waiting for Start, and paused on the run gate.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "not started");
        auto source = makeRef<TestVideoSource>(TestVideoSource::Config{FourCC::YV12, 64, 48});
        auto filter = makeRef<CVideoCaptureEncoder>(0);
        _StreamEncodeSetting setting = videoSetting(FourCC::C264, 25);
        filter->SetEncodeSetting(&setting);
        filter->SetInputStream(source.get());
        ASSERT_EQ(filter->Init(), S_OK);
        if (paused) {
            // Pausing before Start means the worker meets a closed gate on its first pass. The
            // sleep gives it time to get there, so Close is tested against that wait and not the
            // one for Start.
            filter->Pause();
            filter->Start();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Close runs on another thread so that a hang shows up as a failed expectation after ten
        // seconds. `done` is declared after the filter, so its destructor waits for Close before
        // the filter it refers to goes away.
        auto done = std::async(std::launch::async, [&] { filter->Close(); });
        EXPECT_TRUE(finishesWithin(done, 10));
        // The worker must leave its wait without taking a frame on the way out, and the source
        // must be stopped exactly once even where it was never started.
        EXPECT_EQ(source->locks(), 0);
        EXPECT_EQ(source->stops(), 1);
    }
}
