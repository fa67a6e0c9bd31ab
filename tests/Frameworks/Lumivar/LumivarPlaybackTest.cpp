/*
 * Drives LumivarPlayback through opening, seeking, stepping, live edits, joined trims and playing
 * to the end, and reads the frame number painted into the picture to learn which frame is really
 * shown. Opening and seeking finish later, so each is followed by a wait before the picture is
 * read. Two clocks appear: source time is the place in the file, joined time the place in the
 * trimmed sections laid end to end. The tests that play to the end wait for the stopped signal,
 * and each makes its own playback, so no state passes between them.
 */
#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"

#include "../Questrel/QuestrelFixtures.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using LumivarFixtures::indexOf;
using LumivarFixtures::kFrame;
using LumivarFixtures::probed;

namespace {

// Frame numbers of the indexed clip are read mod 32.
int frameAt(double seconds)
{
    // The small addend keeps a time on a frame boundary from falling into the frame before when
    // the division comes out just short. 0.48 / 0.04 gives 12, and 2.01 gives 50.25, so frame 50,
    // read as 18.
    return int(std::floor(seconds / kFrame + 1e-6)) % 32;
}

class LumivarPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clip = LumivarFixtures::indexedClip();
        ASSERT_FALSE(clip.isEmpty());
    }

    // Returns void because ASSERT_TRUE leaves a function with a plain return. The wait matters:
    // before it ends there may be no picture to read yet.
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
    EXPECT_EQ(indexOf(playback.currentFrame().output()), 0);
    EXPECT_EQ(playback.outputSize(), QSize(160, 120));
    // Key frames every 12 frames (0.48 s): targets on, just after and between them.
    for (const double target : {0.48, 0.53, 0.70, 0.95, 1.30, 2.01, 3.17, 0.13}) {
        // The order mixes jumps ahead with a last one back to 0.13. A target between key frames
        // needs decoding from the key frame before it: 0.70 is frame 17, reached from frame 12.
        // Seeking must not start playback, so the state stays Stop.
        playback.seekSource(target);
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback)) << target;
        EXPECT_EQ(indexOf(playback.currentFrame().output()), frameAt(target)) << target;
        EXPECT_NEAR(playback.sourcePosition(), target, kFrame) << target;
        EXPECT_EQ(playback.state(), LumivarPlayback::State::Stop);
    }
    // Play goes on from the place sought while stopped.
    playback.seekSource(2.5);
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    int starts = 0;
    QObject::connect(&playback, &LumivarPlayback::started, [&] { ++starts; });
    playback.play();
    // Passing 2.6 shows that the clock runs; the upper bound after the pause catches a start that
    // leapt ahead.
    ASSERT_TRUE(TestWait::until([&] { return starts == 1 && playback.position() > 2.6; }));
    playback.pause();
    EXPECT_LT(playback.position(), 3.5);
}

TEST_F(LumivarPlaybackTest, SeeksLandOnTheFrameWhoseSpanHoldsTheTargetOffTheGrid)
{
    // In these clips frames do not lie on an even 40 ms grid, so the expected frame comes from the
    // file's own picture times rather than from frameAt.
    for (const QString& path : {LumivarFixtures::indexedWebmClip(), LumivarFixtures::indexedVariableRateClip()}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(path.isEmpty());
        const QList<double> times = LumivarFixtures::pictureTimes(path);
        // The loop goes up to frame 87 and reads the time of the one after it, so the list has to
        // be longer than that.
        ASSERT_GT(times.size(), 90);
        LumivarPlayback playback;
        openAndSettle(playback, probed(path));
        // Just after each of a run of pictures, between two, and just before the next.
        for (int frame = 3; frame < 90; frame += 7) {
            for (const double into : {0.002, 0.5, 0.98}) {
                // The target is a fraction of the way from one picture to the next. At 0.98 the
                // next picture is much the nearer, yet the earlier one is still on screen, so
                // rounding to the nearest would fail here. At 0.002 a target barely past the start
                // must not fall back to the picture before.
                const double target = times[frame] + into * (times[frame + 1] - times[frame]);
                playback.seekSource(target);
                ASSERT_TRUE(LumivarFixtures::waitForPicture(playback)) << target;
                EXPECT_EQ(indexOf(playback.currentFrame().output()), frame % 32) << "target " << target;
            }
        }
    }
}

TEST_F(LumivarPlaybackTest, StepsForwardAndBackAcrossAKeyFrame)
{
    LumivarPlayback playback;
    openAndSettle(playback, probed(clip));
    playback.seekSource(0.40); // frame 10; the key frame is 12
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    ASSERT_EQ(indexOf(playback.currentFrame().output()), 10);
    for (const int expected : {11, 12, 13, 14}) {
        playback.forward();
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
        EXPECT_EQ(indexOf(playback.currentFrame().output()), expected);
    }
    // Back past the key frame and further than the pictures kept from the steps forward.
    for (const int expected : {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}) {
        // Eleven steps back from frame 14 to frame 3. Frames before 12 belong to the previous key
        // frame's group, so they have to be decoded again from there, and each step must still
        // move by exactly one frame.
        playback.backward();
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
        EXPECT_EQ(indexOf(playback.currentFrame().output()), expected);
        EXPECT_NEAR(playback.sourcePosition(), expected * kFrame, kFrame / 2);
    }
    // After stepping back, a step forward counts from the picture shown, 3, and not from wherever
    // the decoder had got to.
    playback.forward();
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    EXPECT_EQ(indexOf(playback.currentFrame().output()), 4);
}

// A paused picture takes new edits as it is: no decoding again from the key frame.
TEST_F(LumivarPlaybackTest, AnEditWhilePausedFiltersTheShownPictureAgain)
{
    LumivarPlayback playback;
    auto item = probed(clip);
    openAndSettle(playback, item);
    playback.seekSource(0.80); // frame 20, eight past its key frame
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    ASSERT_EQ(indexOf(playback.currentFrame().output()), 20);
    // Counts the decoding sessions so far. If it is unchanged after an edit, the shown picture was
    // filtered again without a new decode.
    const uint64_t sessions = playback.sessionsStarted();

    // Left, top, right, bottom: the upper left quarter of the 160 by 120 picture. Frame number and
    // position must stay as they were, since the crop changes the look and not the place.
    const tagRECT crop{0, 0, 80, 60};
    item->setCropRect(&crop);
    playback.updateItem();
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    EXPECT_EQ(playback.currentFrame().outputSize(), QSize(80, 60));
    EXPECT_EQ(indexOf(playback.currentFrame().output()), 20);
    EXPECT_NEAR(playback.sourcePosition(), 0.80, kFrame / 2);
    EXPECT_EQ(playback.sessionsStarted(), sessions);

    // Edits faster than the picture is filtered: the last one shows.
    for (const int brightness : {-20, -40, -60}) {
        // The updates come without a wait between them, so a later one may arrive while an earlier
        // one is being filtered. Only the last gives a dark enough picture: 160 - 0.6 * 255 = 7,
        // while -40 would leave 58, above the limit of 40.
        item->effect()->brightness = brightness;
        playback.updateItem();
    }
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    const QImage dark = playback.currentFrame().output();
    EXPECT_LT(qGray(dark.pixel(dark.width() / 2, dark.height() / 2)), 40); // 160 lowered by 0.6 of full scale
    EXPECT_EQ(playback.sessionsStarted(), sessions);

    // Steps and play go on from that picture, with the new edits.
    playback.forward();
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    EXPECT_NEAR(playback.sourcePosition(), 0.84, kFrame / 2);
    EXPECT_EQ(playback.currentFrame().outputSize(), QSize(80, 60));
    // Keeps the lowest source position reported during play. Had play gone back to the key frame
    // at 0.48 s and shown the frames from there, this would fall below 0.84.
    double earliest = 1e9;
    QObject::connect(&playback, &LumivarPlayback::progressChanged,
                     [&] { earliest = std::min(earliest, playback.sourcePosition()); });
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return playback.sourcePosition() > 1.2; }, 20000));
    EXPECT_GE(earliest, 0.84 - kFrame / 2);
}

// The item's own record replaces its sound by the conversion's rule: only when it does not keep
// its sound and the file is there.
TEST_F(LumivarPlaybackTest, TheItemsRecordChoosesItsReplacementSound)
{
    // The clip has no sound of its own, so hasAudio() can be true only through the replacement.
    const QString silent = LumivarFixtures::indexedSilentClip();
    const QString sound = MediaFixtures::audioOnly(1.0, QStringLiteral("m4a"));
    ASSERT_FALSE(silent.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    struct Case {
        uint8_t keepOwnSound;
        QString path;
        bool replaced;
    };
    for (const Case& c :
         {Case{0, sound, true}, Case{1, sound, false}, Case{0, sound + QStringLiteral(".gone"), false}}) {
        SCOPED_TRACE(qPrintable(c.path + QString::number(c.keepOwnSound)));
        auto item = probed(silent);
        // The record is filled in before the item is opened, as the choice of sound is checked
        // right after opening. The third case allows a replacement but names a file that does not
        // exist, so none is used and the path stays empty.
        item->mediaInfo()->keepOwnSound = c.keepOwnSound;
        item->mediaInfo()->replacementAudioPath = c.path;
        LumivarPlayback playback;
        openAndSettle(playback, item);
        EXPECT_EQ(playback.hasAudio(), c.replaced);
        EXPECT_EQ(playback.replacementAudioPath(), c.replaced ? sound : QString());
    }
}

TEST_F(LumivarPlaybackTest, TrimJoinedModeMapsTimeAndCrossesSectionsWithoutRepeats)
{
    auto item = probed(clip);
    // Frames 50..59, then 10..19, then 30..39.
    item->addTrimSection(std::make_shared<TrimSection>(2.0, 0.4));
    // Sections are start and length in source seconds and play in the order they were added, not
    // in the order of the file, so source time jumps back at the first join.
    item->addTrimSection(std::make_shared<TrimSection>(0.4, 0.4));
    item->addTrimSection(std::make_shared<TrimSection>(1.2, 0.4));
    LumivarPlayback playback;
    // Set before opening, so the first picture is already the start of the first section, frame
    // 50, and not frame 0.
    playback.setTrimsPlayMode(true);
    openAndSettle(playback, item);
    EXPECT_NEAR(playback.joinedLength(), 1.2, 1e-6);
    EXPECT_EQ(indexOf(playback.currentFrame().output()), 50 % 32);

    struct Case {
        double joined;
        int frame;
    };
    for (const Case& c : {Case{0.12, 53 % 32}, Case{0.41, 10}, Case{0.79, 19}, Case{0.81, 30}, Case{1.19, 39 % 32}}) {
        // Joined time runs through 0.4 s sections. 0.12 is in the first: 2.0 + 0.12 = 2.12 s,
        // frame 53. 0.41 is 0.01 into the second: 0.4 + 0.01 = 0.41 s, frame 10. 0.81 is 0.01 into
        // the third: 1.2 + 0.01 = 1.21 s, frame 30. The cases on either side of a join catch an
        // error of one frame there.
        playback.seekJoined(c.joined);
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback)) << c.joined;
        EXPECT_EQ(indexOf(playback.currentFrame().output()), c.frame) << c.joined;
    }
    // Stepping over both joins: the last frame of a section, then the first of the next.
    playback.seekJoined(0.32);
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    // Joined 0.32 is 2.32 s in the source, frame 58. Twelve steps then pass 59, the ten frames of
    // the second section and the first of the third, with none repeated or left out at a join.
    std::vector<int> stepped{indexOf(playback.currentFrame().output())};
    for (int i = 0; i < 12; ++i) {
        playback.forward();
        ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
        stepped.push_back(indexOf(playback.currentFrame().output()));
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
    // The seek back to the start reported pictures too; they are cleared so that the lists hold
    // just what play shows.
    times.clear();
    sources.clear();
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 30000));
    // The sections hold 30 frames, but play may skip some when the machine is slow, so ten are
    // enough.
    ASSERT_GE(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
        // Joined time must rise strictly even where source time falls from 2.36 to 0.4; an equal
        // value would mean a picture shown twice.
        EXPECT_GT(times[i], times[i - 1]) << i;
    }
    for (const double source : sources) {
        // The start of a section has a millisecond of slack for rounding, while the end is
        // exclusive: frame 60 at 2.4 s would already be outside.
        const bool inside = (source >= 2.0 - 1e-3 && source < 2.4) || (source >= 0.4 - 1e-3 && source < 0.8) ||
                            (source >= 1.2 - 1e-3 && source < 1.6);
        EXPECT_TRUE(inside) << source;
    }
    EXPECT_EQ(playback.state(), LumivarPlayback::State::Stop);
}

TEST_F(LumivarPlaybackTest, WithoutSoundTheWallClockLeadsToTheEnd)
{
    const QString silent = LumivarFixtures::indexedSilentClip(1.0);
    ASSERT_FALSE(silent.isEmpty());
    LumivarPlayback playback;
    openAndSettle(playback, probed(silent));
    EXPECT_FALSE(playback.hasAudio());
    int stops = 0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    QElapsedTimer wall;
    wall.start();
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 30000));
    EXPECT_GE(wall.elapsed(), 800); // in real time, not as fast as it decodes
    // At the end the position is the clip's full length, not the start of the last picture, which
    // is frame 24 at 0.96 s.
    EXPECT_NEAR(playback.position(), 1.0, 1e-6);
    EXPECT_EQ(indexOf(playback.currentFrame().output()), 24);
}

TEST_F(LumivarPlaybackTest, PlaysADiscTitle)
{
    const QString folder = QuestrelFixtures::dvdFolder();
    ASSERT_FALSE(folder.isEmpty());
    QString error;
    const auto disc = QVIFOFileInfo::create(folder, &error);
    ASSERT_TRUE(disc) << qPrintable(error);
    // The title needs the disc's information as well as its own entry, so both are handed over.
    const auto title = IM_MediaItem::createDVDItemWithTitleInfo(disc->programInfos().at(0), disc);
    ASSERT_TRUE(title->isDVDTitle());
    LumivarPlayback playback;
    QStringList reports;
    QObject::connect(&playback, &LumivarPlayback::loaded, [&](const QString& e) { reports << e; });
    openAndSettle(playback, title);
    // Exactly one report with an empty text: the title was loaded once and without an error.
    EXPECT_EQ(reports, QStringList{QString()});
    EXPECT_TRUE(playback.hasVideo());
    EXPECT_TRUE(playback.hasAudio());
    EXPECT_NEAR(playback.length(), 2.0, 0.2);
    playback.seekSource(1.0);
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    EXPECT_NEAR(playback.currentFrame().sourceTime, 1.0, kFrame);
    int stops = 0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 30000));
}

TEST_F(LumivarPlaybackTest, AFileCutShortPlaysWhatItHasAndStops)
{
    // The index first, so the file opens and its data ends early.
    const QString whole = LumivarFixtures::indexedClip();
    ASSERT_FALSE(whole.isEmpty());
    QTemporaryDir folder;
    const QString faststart = folder.filePath(QStringLiteral("faststart.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), whole, QStringLiteral("-c"),
                  QStringLiteral("copy"), QStringLiteral("-movflags"), QStringLiteral("+faststart"), faststart});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    QFile file(faststart);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // With the index at the front, halving the file leaves it readable, but it still lists
    // pictures whose data is gone.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();

    LumivarPlayback playback;
    QStringList reports;
    QObject::connect(&playback, &LumivarPlayback::loaded, [&](const QString& e) { reports << e; });
    int stops = 0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    openAndSettle(playback, std::make_shared<IM_MediaItem>(faststart));
    playback.seekSource(3.5); // beyond the data: the last picture there is stays
    // This waits for the playback to settle and not for the picture at 3.5 s, which cannot be
    // decoded.
    ASSERT_TRUE(TestWait::until([&] { return playback.isSettled(); }, 30000));
    playback.play();
    // Play must come to an end by itself where the data runs out, and the early end is not
    // reported as a failure to load.
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 30000));
    EXPECT_EQ(reports, QStringList{QString()});
}
