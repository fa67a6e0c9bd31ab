// The audio encode filter: the cut at the segment start, the elapsed-time messages, the tail after
// Abort, and AAC packets that decode back.

#include "AudioDoubles.h"
#include "SolvaneDoubles.h"
#include "solvane/CAudioCaptureEncoder.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The manual clock counts nanoseconds and stamps count 100 ns units, hence the division. In the
// tests below advance(1000000000) is one second, and so is a stamp difference of 10000000.
constexpr int64_t kOriginStamp = int64_t(ManualClock::kOrigin / 100);

// Collects the elapsed-time values the filter reports. `record` is static so that it fits a plain
// callback, and gets its object back through the user pointer; the mutex is there because the test
// reads the list while the filter may report from another thread.
struct Messages {
    std::mutex mutex;
    std::vector<long> values;
    static int record(void* user, long code, long value)
    {
        auto* self = static_cast<Messages*>(user);
        if (code == CAPTURE_CALLBACK_ELAPSED) {
            std::lock_guard lock(self->mutex);
            self->values.push_back(value);
        }
        return 0;
    }
};

class AudioCaptureEncoder : public ::testing::Test {
protected:
    // A filter of `codec` on `source`, started, with the manual clock at its origin.
    void start(TestAudioSource::Config config, uint32_t codec = FourCC::PCM)
    {
        m_source = makeRef<TestAudioSource>(config);
        // The clock, setting, streams and callback are all handed over before Init, and Start
        // follows only once Init has succeeded.
        m_filter->SetClock(&m_clock);
        _StreamEncodeSetting setting{};
        setting.encodeType = MEDIA_KIND_AUDIO;
        setting.codec = codec;
        setting.audioBitRate = 128000;
        m_filter->SetEncodeSetting(&setting);
        m_filter->SetInputStream(m_source.get());
        m_filter->SetOutputStream(m_recording.get());
        EXPECT_EQ(m_filter->SetCallback(&Messages::record, &m_messages), S_OK);
        ASSERT_EQ(m_filter->Init(), S_OK);
        ASSERT_EQ(m_filter->Start(), S_OK);
    }

    // Polls for at most 1000 x 5 ms, about five seconds, then fails. Unlocks are counted rather
    // than frames given, since a frame that was given may still be in use by the filter.
    void waitForUnlocks(int count)
    {
        for (int i = 0; i < 1000 && m_source->unlocks() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(m_source->unlocks(), count);
    }

    // Members are destroyed in reverse order, so the fixture lets go of its filter before the
    // clock and messages whose addresses the filter was given.
    ManualClock m_clock;
    Messages m_messages;
    Ref<TestAudioSource> m_source;
    Ref<RecordingStream> m_recording = makeRef<RecordingStream>();
    Ref<CAudioCaptureEncoder> m_filter = makeRef<CAudioCaptureEncoder>();
};

} // namespace

TEST(AudioCaptureEncoderCut, BytesBeforeTheSegmentStart)
{
    struct Case {
        int64_t early;
        int rate;
        int channels;
        int bits;
        int64_t bytes;
    };
    // The time is first turned into whole samples and then into bytes. In the first row 100000 x
    // 44100 / 10000000 = 441 samples, times 2 channels and 2 bytes gives 1764; a single 100 ns
    // unit is less than one sample and gives 0.
    for (const Case& c : std::vector<Case>{{100000, 44100, 2, 16, 1764},
                                           {100000, 48000, 1, 16, 960},
                                           {1, 44100, 2, 16, 0},
                                           {10000000, 8000, 1, 8, 8000}}) {
        EXPECT_EQ(CAudioCaptureEncoder::BytesBefore(c.early, c.rate, c.channels, c.bits), c.bytes) << c.early;
    }
}

TEST_F(AudioCaptureEncoder, CutsTheAudioRecordedBeforeTheStart)
{
    TestAudioSource::Config config;
    config.frameSamples = 882; // 20 ms, 3528 bytes
    // 300000 units are 30 ms, so the three 20 ms frames lie before, across and after the origin.
    config.firstStamp = kOriginStamp - 300000;
    config.availableFrames = 3;
    start(config);
    waitForUnlocks(3);
    m_filter->Close();

    // [-30, -10] ms is dropped; [-10, 10] loses 441 x 2 x 2 bytes; [10, 30] is whole.
    const auto packets = m_recording->packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].data.size(), 3528u - 1764u);
    EXPECT_EQ(packets[0].pts, kOriginStamp - 100000) << "the stamps stay the frame's";
    // The duration shrinks with the data, from 200000 to 100000, although the stamp is not moved.
    EXPECT_EQ(packets[0].duration, 100000);
    EXPECT_EQ(packets[1].data.size(), 3528u);
    std::lock_guard lock(m_messages.mutex);
    ASSERT_FALSE(m_messages.values.empty());
    EXPECT_EQ(m_messages.values.front(), 0);
}

TEST_F(AudioCaptureEncoder, ReportsTheElapsedTimeEveryFifthOfASecondOfAudio)
{
    TestAudioSource::Config config;
    config.frameSamples = 2205; // 50 ms
    config.firstStamp = kOriginStamp;
    config.availableFrames = 20;
    start(config);
    waitForUnlocks(20);
    m_filter->Close();
    std::lock_guard lock(m_messages.mutex);
    // Frames start every 50 ms. At 200 ms the gap since the last message is exactly a fifth of a
    // second and brings none; at 250 ms it is exceeded. After 750 the next message would be due at
    // 1000, but the last frame starts at 950.
    EXPECT_EQ(m_messages.values, (std::vector<long>{0, 250, 500, 750}));
}

TEST_F(AudioCaptureEncoder, DropsAudioFromThePauseAndBeforeTheResume)
{
    TestAudioSource::Config config;
    config.frameSamples = 441;                  // 10 ms
    config.firstStamp = kOriginStamp + 5000000; // from 0.5 s on
    config.availableFrames = 50;                // up to 1 s
    start(config);
    m_filter->Pause();
    m_clock.advance(1000000000);
    m_filter->Resume(); // the segment now starts 1 s in: the frames from 0.5 s to 1 s are cut
    // Frames that are cut must still be locked and unlocked, so this wait completes although
    // nothing is written.
    waitForUnlocks(50);
    m_filter->Close();
    // The last frame covers 0.99 s to 1 s and ends exactly at the new start, so no frame straddles
    // it and no partial packet is due.
    EXPECT_EQ(m_recording->packetCount(), 0u);
}

TEST_F(AudioCaptureEncoder, StopsEncodingWithinAFifthOfASecondOfAbort)
{
    TestAudioSource::Config config;
    config.firstStamp = kOriginStamp;
    // With the written total stuck at zero and a source that never runs dry, only the time limit
    // after Abort can end the encoding.
    config.zeroDuration = true; // the written total never reaches the recorded length
    start(config);
    ASSERT_TRUE(m_recording->waitForPackets(1));
    m_clock.advance(1000000000);
    m_filter->Abort();
    // This is real time; the manual clock stands still, so the fifth of a second can't run out
    // here and the filter must still be in state 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::size_t during = m_recording->packetCount();
    EXPECT_EQ(m_filter->State(), 1) << "still encoding queued audio";
    // Moves the manual clock on by the whole 200 ms, which lets the tail end.
    m_clock.advance(200000000);
    m_filter->Close();
    const std::size_t after = m_recording->packetCount();
    EXPECT_GE(after, during);
    // The pause gives a worker that outlived Close time to write another packet, which the last
    // comparison would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_recording->packetCount(), after);
}

TEST_F(AudioCaptureEncoder, AacPacketsDecodeBackToTheTone)
{
    TestAudioSource::Config config;
    config.frequency = 880;
    config.firstStamp = kOriginStamp;
    config.availableFrames = 60;
    start(config, FourCC::AAC);
    waitForUnlocks(60);
    m_filter->Close();
    const auto extradata = m_recording->singleExtradata();
    ASSERT_FALSE(extradata.empty());
    int rate = 0;
    const std::vector<double> left = decodeAac(m_recording->packets(), extradata, 0, &rate);
    EXPECT_EQ(rate, 44100);
    // 60 frames of 1024 samples are 61440, about 1.4 s; asking for just over one second leaves
    // room for codec delay at the ends.
    ASSERT_GT(left.size(), 44100u);
    // The tone is compared with the power at 1300 Hz, which is not a multiple of 880, so the check
    // doesn't depend on the absolute level after lossy coding.
    EXPECT_GT(tonePower(left, rate, 880), 100 * tonePower(left, rate, 1300));
}
