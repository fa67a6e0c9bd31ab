#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarAudioRing.h"
#include "Lumivar/LumivarSession.h"
#include "Lumivar/LumivarSource.h"

#include "Questrel/IM_MediaItem.h"

#include "support/MediaFixtures.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// 2 s: silent for its first second, then a 2 kHz tone of amplitude 0.4.
QString replacementSound()
{
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("lumivar-replacement.mp3"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='if(gte(t\\,1)\\,0.4*sin(2*PI*2000*t)\\,0)':s=44100:d=2"), QStringLiteral("-c:a"),
         QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k")});
}

// The left channel of everything a session's sound thread made, as s16 stereo at kRate.
std::vector<int16_t> soundOf(LumivarSession& session)
{
    std::vector<int16_t> left;
    auto ring = session.audio();
    const QDeadlineTimer deadline(60000);
    while (!ring->isFinished() && !deadline.hasExpired()) {
        const QByteArray bytes = ring->read(1 << 16);
        if (bytes.isEmpty()) {
            QThread::msleep(5);
            continue;
        }
        std::vector<int16_t> samples(size_t(bytes.size()) / sizeof(int16_t));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(int16_t));
        for (size_t i = 0; i < samples.size(); i += kChannels) {
            left.push_back(samples[i]);
        }
    }
    return left;
}

// Loudness (RMS, full scale 1) and pitch (Hz, from zero crossings) of [from, to) seconds.
struct Stretch {
    double rms = 0.0;
    double pitch = 0.0;
};

Stretch stretchOf(const std::vector<int16_t>& sound, double from, double to)
{
    const size_t begin = std::min(sound.size(), size_t(from * kRate));
    const size_t end = std::min(sound.size(), size_t(to * kRate));
    Stretch s;
    if (end <= begin + 1) {
        return s;
    }
    double sum = 0.0;
    int crossings = 0;
    for (size_t i = begin; i < end; ++i) {
        const double v = sound[i] / 32768.0;
        sum += v * v;
        if (i > begin && (sound[i - 1] < 0) != (sound[i] < 0)) {
            ++crossings;
        }
    }
    s.rms = std::sqrt(sum / double(end - begin));
    s.pitch = crossings / 2.0 / (double(end - begin) / kRate);
    return s;
}

struct SoundCase {
    const char* name;
    bool replaced;
    double start;    // source seconds the session starts at
    uint32_t volume; // percent
    double length;   // seconds of sound the session makes
    // Stretches of the sound made (seconds from the session's start) and what they hold:
    // rms 0 is silence, else the loudness and pitch expected.
    struct Expect {
        double from, to, rms, pitch;
    };
    std::vector<Expect> expected;
};

// The fixtures' mono sound is spread over both channels at -3 dB.
constexpr double kMonoToStereo = 0.70710678;
constexpr double kToneRms = 0.4 / 1.41421356 * kMonoToStereo;
constexpr double kOwnRms = 0.5 / 1.41421356 * kMonoToStereo;

} // namespace

// The replacement is laid under the play timeline from its start and padded with silence to its
// end, with the item's volume, as the conversion writes it; without one the source's own sound
// (a 440 Hz tone rising by 220 Hz each second) plays.
TEST(LumivarSession, AReplacementSoundTakesThePlaceOfTheSourcesOnThePlayTimeline)
{
    const QString clip = LumivarFixtures::indexedClip(4.0);
    const QString sound = replacementSound();
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    const std::vector<SoundCase> cases = {
        {"own sound", false, 0.0, 100, 4.0, {{0.1, 0.9, kOwnRms, 440}, {1.1, 1.9, kOwnRms, 660}}},
        // The 44.1 kHz sound resampled to 48 kHz starts on time: its pitch steps at whole seconds.
        {"own sound from the middle", false, 2.5, 100, 1.5, {{0.05, 0.45, kOwnRms, 880}, {0.55, 1.45, kOwnRms, 1100}}},
        {"replaced from the start",
         true,
         0.0,
         100,
         4.0,
         {{0.1, 0.9, 0, 0}, {1.1, 1.9, kToneRms, 2000}, {2.2, 3.9, 0, 0}}},
        {"replaced from the middle", true, 1.5, 100, 2.5, {{0.05, 0.45, kToneRms, 2000}, {0.7, 2.4, 0, 0}}},
        {"replaced and louder", true, 1.0, 150, 3.0, {{0.1, 0.9, kToneRms * 1.5, 2000}, {1.2, 2.9, 0, 0}}},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        LumivarSource::Request what;
        what.path = clip;
        what.video = false;
        auto source = LumivarSource::open(what, nullptr, &error);
        ASSERT_TRUE(source) << qPrintable(error);
        std::unique_ptr<LumivarSource> replacement;
        if (c.replaced) {
            LumivarSource::Request other;
            other.path = sound;
            other.video = false;
            replacement = LumivarSource::open(other, nullptr, &error);
            ASSERT_TRUE(replacement) << qPrintable(error);
        }
        auto item = LumivarFixtures::probed(clip);
        item->effect()->volume = c.volume;
        auto edits = std::make_shared<LumivarEdits>();
        edits->item = item->copy();
        edits->outputSize = QSize(160, 120);
        LumivarSession::Config config;
        config.edits = edits;
        config.timeline = LumivarTimeline(4.0);
        config.startSource = c.start;
        config.replacementAudio = replacement.get();
        config.video = false;
        config.sampleRate = kRate;
        config.channels = kChannels;
        auto displays = std::make_shared<LumivarSession::DisplaySizes>();
        LumivarSession session(source.get(), config, 1, displays);
        session.start();
        ASSERT_TRUE(session.hasAudio());
        const std::vector<int16_t> made = soundOf(session);
        session.stop();
        EXPECT_NEAR(double(made.size()) / kRate, c.length, 0.05);
        for (const auto& e : c.expected) {
            SCOPED_TRACE(testing::Message() << e.from << " to " << e.to << " s");
            const Stretch s = stretchOf(made, e.from, e.to);
            if (e.rms == 0) {
                EXPECT_LT(s.rms, 0.01);
            } else {
                EXPECT_NEAR(s.rms, e.rms, e.rms * 0.15);
                EXPECT_NEAR(s.pitch, e.pitch, e.pitch * 0.05);
            }
        }
    }
}
