// The mixer: the mixing formula, inputs of other formats converted to the primary's, its limits.

#include "AudioDoubles.h"
#include "SolvaneDoubles.h"
#include "TimbrixFixtures.h"
#include "timbrix/AudioMix.h"
#include "timbrix/CCaptureAudioMixer.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks two sample-mixing formulas on their own, then the mixer over synthetic sources. The first
// source added is the primary: it answers for the mixer's format, and later inputs are converted
// to it. The tone tests add their inputs, call Init and Start, take frames, send the stop control
// and then measure the power of the left channel at chosen frequencies. A case here holds two
// samples and the exact result of mixing them.
struct MixCase {
    short a;
    short b;
    short expected;
};

Ref<TestAudioSource> toneSource(int rate, int channels, double frequency, int frameSamples = 1024)
{
    TestAudioSource::Config config;
    config.sampleRate = rate;
    config.channels = channels;
    config.frequency = frequency;
    config.frameSamples = frameSamples;
    // Two peaks of 3000 stay far from the 16-bit limit: 6000 - 9000000 / 32767 is about 5725, so
    // clamping does not distort the measured tones.
    config.amplitude = 3000;
    return makeRef<TestAudioSource>(config);
}

// The left channel of frames `skip` to `skip + count` of the mixer's output.
std::vector<double> mixedLeft(CCaptureAudioMixer& mixer, int skip, int count)
{
    const auto frames = takeFrames(&mixer, skip + count);
    // EXPECT and not ASSERT, since gtest's fatal checks can't be used in a function that returns a
    // value. On a short run the loop below still stops at the frames received.
    EXPECT_EQ(int(frames.size()), skip + count);
    std::vector<double> left;
    for (std::size_t i = std::size_t(skip); i < frames.size(); ++i) {
        // Frames are read as interleaved stereo, so every mixer passed in here must have a
        // two-channel primary.
        const auto channel = channelOf(frames[i].data(), frames[i].size(), 2, 0);
        left.insert(left.end(), channel.begin(), channel.end());
    }
    return left;
}

} // namespace

TEST(MixAudioData, MixesAndClampsSampleBySample)
{
    // The values fit a + b - a*b / 32767, cut toward zero at the end: 40000 - 12207.4 = 27792.6
    // gives 27792, where an integer quotient would give 27793. With both samples negative the
    // product is added instead: -40000 + 12207.4 gives -27792. With opposite signs it raises the
    // sum: 0 + 12207.4 gives 12207.
    const std::vector<MixCase> cases{
        {20000, 20000, 27792},  {-20000, -20000, -27792}, {30000, 30000, 32533}, {20000, -20000, 12207},
        {0, 1234, 1234},        {-1234, 0, -1234},        {32767, 32767, 32767}, {-32768, -32768, -32766},
        {32767, -32768, 32767}, {-32768, 32767, 32767},
    };
    for (const MixCase& c : cases) {
        // The mix is written back over the first sample, so it works on copies and the case keeps
        // its inputs for the failure message.
        short a = c.a;
        short b = c.b;
        short* frame = &a;
        short* input = &b;
        int one = 1;
        MixAudioData(&frame, &one, &input, &one);
        EXPECT_EQ(a, c.expected) << c.a << " + " << c.b;
    }
}

TEST(MixAudioData, MixesOnlyTheSmallerCount)
{
    std::vector<short> frame{100, 100, 100};
    std::vector<short> input{100};
    short* f = frame.data();
    short* i = input.data();
    int three = 3;
    int one = 1;
    MixAudioData(&f, &three, &i, &one);
    // 200 - 10000 / 32767 = 199.7 is cut to 199. The two samples without a partner in the input
    // keep their 100.
    EXPECT_EQ(frame, (std::vector<short>{199, 100, 100}));
}

TEST(MixClickSample, ClampsToSixteenBits)
{
    EXPECT_EQ(MixClickSample(0, 1000), 1000);
    // The click formula divides the product by 65536, not 32767: 100000000 >> 16 is 1525, so the
    // result is 18475.
    EXPECT_EQ(MixClickSample(10000, 10000), 20000 - (100000000 >> 16));
    EXPECT_EQ(MixClickSample(20000, 20000), 32767) << "40000 - 6103 is clamped";
    EXPECT_EQ(MixClickSample(32767, 32767), 32767);
    // The product is subtracted for negative samples too: -65536 - 16384 = -81920, which is
    // clamped.
    EXPECT_EQ(MixClickSample(-32768, -32768), -32768);
}

TEST(CaptureAudioMixer, ConvertsAMonoInputOf48kHzToThePrimarysFormat)
{
    auto mixer = makeRef<CCaptureAudioMixer>();
    // The primary has frequency 0, which leaves the 1000 Hz tone to the secondary alone.
    auto primary = toneSource(44100, 2, 0);
    auto secondary = toneSource(48000, 1, 1000);
    ASSERT_EQ(mixer->AddInputStream(primary->asUnknown()), S_OK);
    ASSERT_EQ(mixer->AddInputStream(secondary->asUnknown()), S_OK);
    ASSERT_EQ(mixer->Init(), S_OK);
    ASSERT_EQ(mixer->Start(), S_OK);
    const std::vector<double> left = mixedLeft(*mixer.get(), 4, 20);
    mixer->Control(CAPTURE_CONTROL_STOP, nullptr);

    // Played at the wrong rate the tone would lie at 1000 x 48000 / 44100 Hz.
    const double right = tonePower(left, 44100, 1000);
    EXPECT_GT(right, 1e5);
    EXPECT_GT(right, 100 * tonePower(left, 44100, 1000.0 * 48000 / 44100));
    EXPECT_EQ(mixer->InputCount(), 0) << "control 1 lets the inputs go";
}

TEST(CaptureAudioMixer, ResamplesEachSecondaryFromItsOwnFormat)
{
    auto mixer = makeRef<CCaptureAudioMixer>();
    auto primary = toneSource(44100, 2, 0);
    auto first = toneSource(48000, 1, 1000);
    // This input's frame lasts as long as the primary's (512 / 22050 = 1024 / 44100 = 23.2 ms),
    // while the first secondary's lasts 21.3 ms, so the inputs' frame boundaries drift apart.
    auto second = toneSource(22050, 2, 3000, 512);
    mixer->AddInputStream(primary->asUnknown());
    mixer->AddInputStream(first->asUnknown());
    mixer->AddInputStream(second->asUnknown());
    mixer->Init();
    mixer->Start();
    const std::vector<double> left = mixedLeft(*mixer.get(), 4, 20);
    mixer->Control(CAPTURE_CONTROL_STOP, nullptr);

    const double tone1 = tonePower(left, 44100, 1000);
    const double tone2 = tonePower(left, 44100, 3000);
    EXPECT_GT(tone1, 1e5);
    EXPECT_GT(tone2, 1e5);
    // A resampler made for the other input's format would move each tone.
    EXPECT_GT(tone1, 100 * tonePower(left, 44100, 1000.0 * 48000 / 44100));
    EXPECT_GT(tone2, 100 * tonePower(left, 44100, 3000.0 * 22050 / 48000));
    EXPECT_GT(tone2, 100 * tonePower(left, 44100, 1500));
}

TEST(CaptureAudioMixer, RemakesAnInputsResamplerWhenItsFormatChanges)
{
    auto mixer = makeRef<CCaptureAudioMixer>();
    auto primary = toneSource(44100, 2, 0);
    auto secondary = toneSource(48000, 1, 1000);
    mixer->AddInputStream(primary->asUnknown());
    mixer->AddInputStream(secondary->asUnknown());
    mixer->Init();
    mixer->Start();
    // Four frames are taken first, so that the format changes under a mixer that is already
    // running with 48000 Hz mono.
    takeFrames(mixer.get(), 4);
    secondary->setFormat(32000, 2, 2000);
    // Frames already mixed may still carry the old tone: skip well past the pool's backlog.
    const std::vector<double> left = mixedLeft(*mixer.get(), 260, 20);
    mixer->Control(CAPTURE_CONTROL_STOP, nullptr);
    const double tone = tonePower(left, 44100, 2000);
    EXPECT_GT(tone, 1e5);
    EXPECT_GT(tone, 100 * tonePower(left, 44100, 2000.0 * 32000 / 48000));
}

TEST(CaptureAudioMixer, RefusesATenthInputAndLetsNonAudioGo)
{
    auto mixer = makeRef<CCaptureAudioMixer>();
    std::vector<Ref<TestAudioSource>> sources;
    // Nine is the limit, and the primary counts towards it. A refused input leaves the count as it
    // was.
    for (int i = 0; i < 9; ++i) {
        sources.push_back(toneSource(44100, 2, 0));
        EXPECT_EQ(mixer->AddInputStream(sources.back()->asUnknown()), S_OK) << i;
    }
    auto tenth = toneSource(44100, 2, 0);
    EXPECT_EQ(mixer->AddInputStream(tenth->asUnknown()), E_FAIL);
    EXPECT_EQ(mixer->AddInputStream(nullptr), E_FAIL);
    EXPECT_EQ(mixer->InputCount(), 9);

    auto other = makeRef<CCaptureAudioMixer>();
    TestAudioSource::Config video;
    video.mediaType = 2;
    auto notAudio = makeRef<TestAudioSource>(video);
    // An input that is not audio is accepted with S_OK but not kept, so the result alone doesn't
    // tell a caller that it was added.
    EXPECT_EQ(other->AddInputStream(notAudio->asUnknown()), S_OK);
    EXPECT_EQ(other->InputCount(), 0);
    StreamInfo info{};
    // With no input kept there is no primary to answer, so the format and volume calls fail.
    EXPECT_EQ(other->GetStreamInfo(&info), E_FAIL);
    EXPECT_EQ(other->SetVolume(0.5f), E_FAIL);
    EXPECT_EQ(other->CursorClick(), E_FAIL) << "no click file was added";
}

TEST(CaptureAudioMixer, AnswersForItsPrimaryAndForwardsTheVolume)
{
    auto mixer = makeRef<CCaptureAudioMixer>();
    auto primary = toneSource(32000, 1, 0);
    auto secondary = toneSource(48000, 2, 0);
    mixer->AddInputStream(primary->asUnknown());
    mixer->AddInputStream(secondary->asUnknown());
    StreamInfo info{};
    // The format is available before Init, as soon as a primary has been added.
    ASSERT_EQ(mixer->GetStreamInfo(&info), S_OK);
    EXPECT_EQ(info.sampleRate, 32000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(mixer->SetVolume(0.25f), S_OK);
    // 0.25 has an exact binary form, so the volumes can be compared for equality.
    EXPECT_EQ(primary->volume(), 0.25f);
    EXPECT_EQ(secondary->volume(), 0.25f);
    _CaptureStreamProperty property{};
    EXPECT_EQ(mixer->GetProperty(CaptureStreamPropertyEnum(0), &property), E_FAIL) << "the primary has none";
}

TEST(CaptureAudioMixer, CopiesAnOversizedPrimaryFrameOnlyUpToItsCapacity)
{
    auto mixer = makeRef<CCaptureAudioMixer>();
    auto primary = toneSource(44100, 2, 440, 8192); // 32768 bytes a frame
    mixer->AddInputStream(primary->asUnknown());
    mixer->Init();
    mixer->Start();
    const auto frames = takeFrames(mixer.get(), 2);
    mixer->Control(CAPTURE_CONTROL_STOP, nullptr);
    ASSERT_EQ(frames.size(), 2u);
    // The capacity is in bytes and the frame is counted in 16-bit samples, hence the half.
    EXPECT_EQ(frames[0].size(), std::size_t(CCaptureAudioMixer::kFrameBytes / 2));
}

TEST(CaptureAudioMixer, MixesTheClickAsItsLastInput)
{
    const std::string folder = makeTempFolder();
    const std::string wav = makeSineWav(folder, 2500, 0.3, 44100, 2);
    ASSERT_FALSE(wav.empty());
    auto mixer = makeRef<CCaptureAudioMixer>();
    TestAudioSource::Config config;
    config.frameSamples = 2205; // 50 ms
    config.realTime = true;
    auto primary = makeRef<TestAudioSource>(config);
    mixer->AddInputStream(primary->asUnknown());
    std::wstring path(wav.begin(), wav.end());
    ASSERT_EQ(mixer->AddClickVoiceFile(path.data()), S_OK);
    // The click is requested before Start so that it sounds from the first frames on. At 0.3 s it
    // fills six of the twelve 50 ms frames taken below, which is why none are skipped.
    ASSERT_EQ(mixer->CursorClick(), S_OK);
    mixer->Init();
    // The click is included in the count: one primary and one click make 2.
    EXPECT_EQ(mixer->InputCount(), 2);
    mixer->Start();
    const std::vector<double> left = mixedLeft(*mixer.get(), 0, 12);
    mixer->Control(CAPTURE_CONTROL_STOP, nullptr);
    EXPECT_GT(tonePower(left, 44100, 2500), 1e5);
}
