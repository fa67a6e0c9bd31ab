// The click source: the decoded click, its play-out into 50 ms frames, restarts and silence.

#include "SolvaneDoubles.h"
#include "TimbrixFixtures.h"
#include "timbrix/CMACCursorSoundCapture.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Tests the click source in two ways: by mixing it by hand into silent 50 ms frames, and by
// letting its own thread produce the frames. A click file is added and decoded by Init,
// CursorClick starts it from the beginning, and each mixed frame uses up the next 8820 bytes until
// the click runs out. The fixture supplies a temporary folder for the generated WAV files.
constexpr int kFrameBytes = 8820; // 50 ms at 44100 Hz stereo 16-bit

// A silent 50 ms frame with the click mixed in.
std::vector<int16_t> mixedFrame(CMACCursorSoundCapture& click)
{
    // The buffer is counted in 16-bit samples, 4410 of them, while the frame's size below is in
    // bytes. MixVoice changes this buffer in place.
    std::vector<int16_t> samples(kFrameBytes / 2, 0);
    MEDIA_FRAME frame{};
    frame.audio.data = reinterpret_cast<uint8_t*>(samples.data());
    frame.audio.size = kFrameBytes;
    click.MixVoice(&frame);
    return samples;
}

bool audible(const std::vector<int16_t>& samples)
{
    // One sample beyond 1000 either way is enough; smaller values count as silence.
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s > 1000 || s < -1000; });
}

class ClickSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = makeTempFolder();
        // A fatal failure in SetUp keeps gtest from running the test body, so tests can rely on
        // the folder's name.
        ASSERT_FALSE(m_folder.empty());
    }

    Ref<CMACCursorSoundCapture> loaded(const std::string& path)
    {
        auto click = makeRef<CMACCursorSoundCapture>();
        std::wstring wide(path.begin(), path.end());
        // Both calls are expected to succeed even for a missing file, which shows later as silence
        // and not as an error.
        EXPECT_EQ(click->AddClickVoiceFile(wide.data()), S_OK);
        EXPECT_EQ(click->Init(), S_OK);
        return click;
    }

    std::string m_folder;
};

} // namespace

TEST_F(ClickSound, PlaysAThirdOfASecondIntoSixFramesAndStops)
{
    const std::string wav = makeSineWav(m_folder, 1000, 0.3, 44100, 2);
    ASSERT_FALSE(wav.empty());
    auto click = loaded(wav);
    // 0.3 x 44100 x 4 = 52920 bytes, exactly six frames of 8820. That is why playing has ended
    // right after the sixth frame, with no partly filled seventh.
    EXPECT_EQ(click->ClickBytes(), 0.3 * 44100 * 4);
    EXPECT_FALSE(audible(mixedFrame(*click.get()))) << "silent until a click";

    // Mixing into silence gives the click itself: a + b - (a*b >> 16) with a = 0.
    click->CursorClick();
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(audible(mixedFrame(*click.get()))) << "frame " << i;
    }
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_FALSE(audible(mixedFrame(*click.get())));
}

TEST_F(ClickSound, ASecondClickRestartsFromTheBeginning)
{
    const std::string wav = makeSineWav(m_folder, 1000, 0.3, 44100, 2);
    ASSERT_FALSE(wav.empty());
    auto click = loaded(wav);
    click->CursorClick();
    const std::vector<int16_t> first = mixedFrame(*click.get());
    mixedFrame(*click.get());
    click->CursorClick(); // 0.1 s after the first
    // A 1000 Hz tone completes 50 whole periods in 50 ms, so its frames look alike. This
    // comparison shows that the old click is not mixed on top of the new one.
    EXPECT_EQ(mixedFrame(*click.get()), first);
    // Five more audible frames prove the restart: had the first click simply continued, only three
    // would be left.
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(audible(mixedFrame(*click.get()))) << "frame " << i;
    }
    EXPECT_FALSE(audible(mixedFrame(*click.get())));
}

TEST_F(ClickSound, AFileOfAnotherFormatIsResampledToCdStereo)
{
    const std::string wav = makeSineWav(m_folder, 1000, 0.3, 48000, 1);
    ASSERT_FALSE(wav.empty());
    auto click = loaded(wav);
    // 0.3 s at 44100 Hz, 2 channels, 2 bytes, give or take the resampler's edges.
    EXPECT_NEAR(click->ClickBytes(), 52920, 4 * 64);
    StreamInfo info{};
    click->GetStreamInfo(&info);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
}

TEST_F(ClickSound, MissingFilesAndOverlongPathsStaySilent)
{
    auto missing = loaded(m_folder + "/missing.wav");
    missing->CursorClick();
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_FALSE(audible(mixedFrame(*missing.get())));

    auto click = makeRef<CMACCursorSoundCapture>();
    std::wstring tooManyCharacters(512, L'a');
    EXPECT_EQ(click->AddClickVoiceFile(tooManyCharacters.data()), E_FAIL);
    // 500 characters, but 1500 bytes in UTF-8 beyond the first few: over 2047 bytes.
    std::wstring tooManyBytes = L"/tmp/" + std::wstring(700, L'\u20AC');
    EXPECT_EQ(click->AddClickVoiceFile(tooManyBytes.data()), E_FAIL);
    // A refused path leaves nothing to decode, yet Init succeeds with an empty click.
    EXPECT_EQ(click->Init(), S_OK);
    EXPECT_EQ(click->ClickBytes(), 0);
}

TEST_F(ClickSound, ItsThreadMakesFiftyMillisecondFramesWithTheClick)
{
    const std::string wav = makeSineWav(m_folder, 1000, 0.3, 44100, 2);
    ASSERT_FALSE(wav.empty());
    auto click = loaded(wav);
    // The click must come before Start, or it could begin in a later frame and the check that
    // exactly the first six of eight are audible would fail.
    click->CursorClick();
    click->Start();
    const auto frames = takeFrames(click.get(), 8);
    click->Control(CAPTURE_CONTROL_STOP, nullptr);
    ASSERT_EQ(frames.size(), 8u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].size(), std::size_t(kFrameBytes / 2));
        EXPECT_EQ(audible(frames[i]), i < 6) << "frame " << i;
    }
}
