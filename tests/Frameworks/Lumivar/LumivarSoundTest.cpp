#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"

#include "Questrel/IM_MediaItem.h"

#include "support/PrivateSoundServer.h"
#include "support/TestWait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each test of this executable runs in a process of its own and points Qt Multimedia at a sound
// server of its own before Qt first looks for devices.
class LumivarSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.start()) {
            GTEST_SKIP() << "no private sound server: " << qPrintable(server.log());
        }
        qputenv("PULSE_SERVER", server.server().toLocal8Bit());
    }

    PrivateSoundServer server;
};

} // namespace

TEST_F(LumivarSound, PlaysToTheEndThroughARealAudioSink)
{
    const QString clip = LumivarFixtures::indexedClip(2.0);
    ASSERT_FALSE(clip.isEmpty());

    LumivarPlayback playback;
    ASSERT_TRUE(playback.usesAudioDevice()) << qPrintable(server.log());
    playback.open(std::make_shared<IM_MediaItem>(clip));
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    ASSERT_TRUE(playback.hasAudio());
    int stops = 0;
    double soundSeen = 0.0;
    double worstOffset = 0.0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    QObject::connect(&playback, &LumivarPlayback::progressChanged, [&] {
        soundSeen = std::max(soundSeen, playback.soundPlayed());
        if (playback.presentedFrames() > 2) {
            worstOffset = std::max(worstOffset, std::abs(playback.lastOffset()));
        }
    });
    QElapsedTimer wall;
    wall.start();
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 60000)) << qPrintable(server.log());
    // The device took the sound at its own pace: two seconds of it, in no less time.
    EXPECT_GE(wall.elapsed(), 1700);
    EXPECT_GT(soundSeen, 1.5);
    EXPECT_NEAR(playback.position(), 2.0, 0.05);
    EXPECT_LT(worstOffset, 0.5); // pictures shown within half a second of the sound (loaded machines)
}

TEST_F(LumivarSound, AFullHdClipPlaysToItsEndOnTheSoundClockNeverGoingBackNorAhead)
{
    const QString clip = LumivarFixtures::fullHdClip(10.0);
    ASSERT_FALSE(clip.isEmpty());
    LumivarPlayback playback;
    ASSERT_TRUE(playback.usesAudioDevice()) << qPrintable(server.log());
    playback.setDisplaySizes(QSize(960, 540), QSize());
    playback.open(std::make_shared<IM_MediaItem>(clip));
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback, 30000));

    // The clock as the presenter reads it, sampled far more often than pictures change.
    struct Sample {
        double wall;
        double clock;
    };
    std::vector<Sample> samples;
    QElapsedTimer wall;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (playback.state() == LumivarPlayback::State::Play) {
            samples.push_back({wall.nsecsElapsed() / 1e9, playback.position()});
        }
    });
    std::vector<double> offsets;
    QObject::connect(&playback, &LumivarPlayback::progressChanged, [&] {
        if (playback.presentedFrames() > 10) {
            offsets.push_back(std::abs(playback.lastOffset()));
        }
    });
    int stops = 0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    const double startClock = playback.position();
    const uint64_t presentedBefore = playback.presentedFrames();
    wall.start();
    sampler.start(4);
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 60000)) << qPrintable(server.log());

    // How soon it starts, how many pictures a second it shows and how close they keep to the sound
    // are measured by bench_player_playback; here, only what must hold on any machine.
    const auto moved = std::find_if(samples.begin(), samples.end(),
                                    [&](const Sample& sample) { return sample.clock > startClock + 0.001; });
    ASSERT_NE(moved, samples.end()) << "the clock never moved";
    // Smooth: never backwards, never ahead by more than a frame of what the wall clock allows.
    constexpr double kFrame = 1.0 / 30.0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double step = samples[i].clock - samples[i - 1].clock;
        ASSERT_GE(step, -1e-9) << "at " << samples[i].wall;
        ASSERT_LE(step - (samples[i].wall - samples[i - 1].wall), kFrame) << "at " << samples[i].wall;
    }
    ASSERT_GE(samples.back().clock, 9.0);
    // The sound with its pictures: never far out, even when a loaded machine holds a picture back.
    ASSERT_FALSE(offsets.empty());
    EXPECT_LT(*std::max_element(offsets.begin(), offsets.end()), 0.5);
    // Pictures all along, not only the first and the last (the clip has 300).
    EXPECT_GT(playback.presentedFrames() - presentedBefore, 150u) << playback.droppedFrames() << " dropped";
}
