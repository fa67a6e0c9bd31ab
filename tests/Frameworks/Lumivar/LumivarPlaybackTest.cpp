#include "LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/TestWait.h"

#include <gtest/gtest.h>

#include <cmath>

using LumivarFixtures::indexOf;
using LumivarFixtures::kFrame;

namespace {

std::shared_ptr<IM_MediaItem> probed(const QString& path)
{
    QString error;
    const auto info = QVMediaFileInfo::create(path, 0, &error);
    if (!info || info->programInfos().empty()) {
        ADD_FAILURE() << qPrintable(error);
        return std::make_shared<IM_MediaItem>(path);
    }
    return std::make_shared<IM_MediaItem>(info->programInfos().at(0), info);
}

// Frame numbers of the indexed clip are read mod 32.
int frameAt(double seconds)
{
    return int(std::floor(seconds / kFrame + 1e-6)) % 32;
}

class LumivarPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clip = LumivarFixtures::indexedClip();
        ASSERT_FALSE(clip.isEmpty());
    }

    void openAndSettle(LumivarPlayback& playback, std::shared_ptr<IM_MediaItem> item)
    {
        playback.open(std::move(item));
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    }

    QString clip;
};

} // namespace

TEST_F(LumivarPlaybackTest, SeeksLandOnTheFrameOnScreenAtTheTime)
{
    LumivarPlayback playback;
    openAndSettle(playback, probed(clip));
    EXPECT_EQ(indexOf(playback.currentFrame().output), 0);
    EXPECT_EQ(playback.outputSize(), QSize(160, 120));
    // Key frames every 12 frames (0.48 s): targets on, just after and between them.
    for (const double target : {0.48, 0.53, 0.70, 0.95, 1.30, 2.01, 3.17, 0.13}) {
        playback.seekSource(target);
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback)) << target;
        EXPECT_EQ(indexOf(playback.currentFrame().output), frameAt(target)) << target;
        EXPECT_NEAR(playback.sourcePosition(), target, kFrame) << target;
        EXPECT_FALSE(playback.state() == LumivarPlayback::State::Play);
    }
}

TEST_F(LumivarPlaybackTest, StepsForwardAndBackAcrossAKeyFrame)
{
    LumivarPlayback playback;
    openAndSettle(playback, probed(clip));
    playback.seekSource(0.40); // frame 10; the key frame is 12
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    ASSERT_EQ(indexOf(playback.currentFrame().output), 10);
    for (const int expected : {11, 12, 13, 14}) {
        playback.forward();
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
        EXPECT_EQ(indexOf(playback.currentFrame().output), expected);
    }
    // Back past the key frame and further than the pictures kept from the steps forward.
    for (const int expected : {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}) {
        playback.backward();
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
        EXPECT_EQ(indexOf(playback.currentFrame().output), expected);
        EXPECT_NEAR(playback.sourcePosition(), expected * kFrame, kFrame / 2);
    }
    playback.forward();
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    EXPECT_EQ(indexOf(playback.currentFrame().output), 4);
}

TEST_F(LumivarPlaybackTest, TrimJoinedModeMapsTimeAndCrossesSectionsWithoutRepeats)
{
    auto item = probed(clip);
    // Frames 50..59, then 10..19, then 30..39.
    item->addTrimSection(std::make_shared<TrimSection>(2.0, 0.4));
    item->addTrimSection(std::make_shared<TrimSection>(0.4, 0.4));
    item->addTrimSection(std::make_shared<TrimSection>(1.2, 0.4));
    LumivarPlayback playback;
    playback.setTrimsPlayMode(true);
    openAndSettle(playback, item);
    EXPECT_NEAR(playback.joinedLength(), 1.2, 1e-6);
    EXPECT_EQ(indexOf(playback.currentFrame().output), 50 % 32);

    struct Case {
        double joined;
        int frame;
    };
    for (const Case& c : {Case{0.12, 53 % 32}, Case{0.41, 10}, Case{0.79, 19}, Case{0.81, 30}, Case{1.19, 39 % 32}}) {
        playback.seekJoined(c.joined);
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback)) << c.joined;
        EXPECT_EQ(indexOf(playback.currentFrame().output), c.frame) << c.joined;
    }
    // Stepping over both joins: the last frame of a section, then the first of the next.
    playback.seekJoined(0.32);
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    std::vector<int> stepped{indexOf(playback.currentFrame().output)};
    for (int i = 0; i < 12; ++i) {
        playback.forward();
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
        stepped.push_back(indexOf(playback.currentFrame().output));
    }
    EXPECT_EQ(stepped, (std::vector<int>{58 % 32, 59 % 32, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30}));

    // Played through: times only rise, every picture belongs to its section, and it ends.
    std::vector<double> times;
    std::vector<double> sources;
    QObject::connect(&playback, &LumivarPlayback::frameChanged, [&] {
        times.push_back(playback.currentFrame().time);
        sources.push_back(playback.currentFrame().sourceTime);
    });
    int stops = 0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    playback.seekJoined(0.0);
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    times.clear();
    sources.clear();
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 30000));
    ASSERT_GE(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i], times[i - 1]) << i;
    }
    for (const double source : sources) {
        const bool inside = (source >= 2.0 - 1e-3 && source < 2.4) || (source >= 0.4 - 1e-3 && source < 0.8) ||
                            (source >= 1.2 - 1e-3 && source < 1.6);
        EXPECT_TRUE(inside) << source;
    }
    EXPECT_EQ(playback.state(), LumivarPlayback::State::Stop);
}
