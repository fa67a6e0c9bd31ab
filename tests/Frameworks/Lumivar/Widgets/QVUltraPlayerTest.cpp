/*
 * Plays files and disc titles and checks the order of the reports, the status, the tracks offered,
 * the pictures drawn and the captured image. A delegate writes the reports into a list, and the
 * tests wait on that list or on the status, because opening, seeking and ending finish after the
 * call that began them. For subtitles, greys are sampled at fractions of the picture, so one set
 * of positions serves clips of different sizes. Where a list is used for a second phase it is
 * cleared first, or an old report would end the wait at once.
 */
#include "../../Questrel/QuestrelFixtures.h"
#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/LayerPlayerView.h"
#include "Lumivar/Widgets/QVUltraPlayer.h"
#include "Lumivar/Widgets/QVUltraPlayerDelegate.h"

#include "Questrel/IM_MediaItem.h"

#include "support/MediaFixtures.h"
#include "support/SubpictureFixtures.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

using SubpictureFixtures::greyAt;

namespace {

// Every report in order, with whether one came off the GUI thread.
struct Reports : QVUltraPlayerDelegate {
    QStringList events;
    QStringList errors;
    double seekedTo = -1.0;
    bool offThread = false;
    void note(const QString& event)
    {
        offThread |= QThread::currentThread() != qApp->thread();
        events << event;
    }
    void mediaPlayDidStarted() override { note(QStringLiteral("started")); }
    void mediaPlayDidPause() override { note(QStringLiteral("pause")); }
    void mediaPlayDidResume() override { note(QStringLiteral("resume")); }
    // Progress checks its thread but stays out of the list, since its number varies from run to
    // run and would spoil the exact comparisons.
    void mediaPlayDidProgress(double) override { offThread |= QThread::currentThread() != qApp->thread(); }
    void mediaPlayDidStoped() override { note(QStringLiteral("stopped")); }
    void mediaPlayDidEnd() override { note(QStringLiteral("end")); }
    void mediaPlayDidFinishSeek(double seconds) override
    {
        // Stored before the report is noted, so a test that waits for "seek" finds the time
        // already there.
        seekedTo = seconds;
        note(QStringLiteral("seek"));
    }
    void mediaPlayDidLoadSubtitle() override { note(QStringLiteral("subtitle")); }
    void mediaInfoDidLoaded() override { note(QStringLiteral("info")); }
    void mediaPlayDidError(const QString& error) override
    {
        errors << error;
        note(QStringLiteral("error"));
    }
    void mediaCastPlayDidError(const QString&) override { note(QStringLiteral("castError")); }
    void mediaCastPlayDidStartConnecting() override { note(QStringLiteral("castConnecting")); }
    void mediaCastPlayDidStartLoading() override { note(QStringLiteral("castLoading")); }
};

// Opens and waits for the completion; answers what it said.
bool openAndWait(QVUltraPlayer& player, const QString& path, int32_t program, int32_t playType, int32_t sourceType)
{
    // Three states: -1 while waiting, 0 for a failed open, 1 for a good one. Running out of time
    // also answers false, so tests that expect a failure look at the reports or the status as
    // well.
    int answer = -1;
    player.open(path, program, playType, sourceType, [&](bool opened) { answer = opened ? 1 : 0; });
    TestWait::until([&] { return answer >= 0; }, 30000);
    return answer == 1;
}

// Two text subtitle tracks of their own names beside the picture and sound.
QString twoSubtitleClip()
{
    // Writes a subtitle file with a single cue over the first two seconds. A file that cannot be
    // opened or written makes the maker answer false, and the caller below checks for an empty
    // path.
    const auto srt = [](const char* name, const char* text) {
        return MediaFixtures::madeInCache(QString::fromLatin1(name), [text](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) &&
                   file.write(QByteArray("1\n00:00:00,000 --> 00:00:02,000\n") + text + "\n\n") > 0;
        });
    };
    const QString english = srt("lumivar-sub-en.srt", "Hello");
    const QString french = srt("lumivar-sub-fr.srt", "Bonjour");
    if (english.isEmpty() || french.isEmpty()) {
        return {};
    }
    // Inputs 0 and 1 are picture and sound, 2 and 3 the subtitles. Each is mapped by hand because
    // ffmpeg, left to choose, takes a single subtitle stream. The language tags give the two
    // tracks something to be told apart by.
    return MediaFixtures::madeWithFfmpeg(QStringLiteral("lumivar-two-subtitles.mkv"),
                                         {QStringLiteral("-v"),
                                          QStringLiteral("error"),
                                          QStringLiteral("-y"),
                                          QStringLiteral("-f"),
                                          QStringLiteral("lavfi"),
                                          QStringLiteral("-i"),
                                          QStringLiteral("testsrc=s=160x120:r=25:d=2"),
                                          QStringLiteral("-f"),
                                          QStringLiteral("lavfi"),
                                          QStringLiteral("-i"),
                                          QStringLiteral("sine=f=440:d=2"),
                                          QStringLiteral("-i"),
                                          english,
                                          QStringLiteral("-i"),
                                          french,
                                          QStringLiteral("-map"),
                                          QStringLiteral("0"),
                                          QStringLiteral("-map"),
                                          QStringLiteral("1"),
                                          QStringLiteral("-map"),
                                          QStringLiteral("2"),
                                          QStringLiteral("-map"),
                                          QStringLiteral("3"),
                                          QStringLiteral("-c:v"),
                                          QStringLiteral("libx264"),
                                          QStringLiteral("-c:a"),
                                          QStringLiteral("aac"),
                                          QStringLiteral("-c:s"),
                                          QStringLiteral("srt"),
                                          QStringLiteral("-metadata:s:s:0"),
                                          QStringLiteral("language=eng"),
                                          QStringLiteral("-metadata:s:s:1"),
                                          QStringLiteral("language=fre")});
}

} // namespace

// Takes one clip through its whole life and compares the complete list of reports, so an extra or
// missing one fails as well as a wrong order.
TEST(QVUltraPlayer, ReportsOpenPlayPauseSeekResumeAndEndInOrderOnTheGuiThread)
{
    const QString clip = LumivarFixtures::indexedClip(2.0);
    ASSERT_FALSE(clip.isEmpty());
    Reports reports;
    QVUltraPlayer player;
    player.setDelegate(&reports);
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusStopped);
    // No completion is given here; the info report tells that the open has ended.
    player.open(clip, 0, QVUltraPlayer::kPlayTypeLocal, QVUltraPlayer::kSourceTypeFile, nullptr);
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusOpening);
    ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("info")); }, 30000));
    EXPECT_NEAR(player.duration(), 2.0, 0.05);
    EXPECT_TRUE(player.seekabled());
    EXPECT_TRUE(player.videoEnabled());
    EXPECT_TRUE(player.innerSubtitles().isEmpty());

    player.setVolume(0);
    ASSERT_TRUE(player.play());
    // play() returns before playing has begun, so the status is awaited; a pause sent too early
    // would not test pausing a running clip.
    ASSERT_TRUE(TestWait::until([&] { return player.playStatus() == QVUltraPlayer::kStatusPlaying; }, 20000));
    player.pause();
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusPaused);
    player.seek(1.0);
    ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("seek")); }, 20000));
    EXPECT_DOUBLE_EQ(reports.seekedTo, 1.0);
    // The pictures carry their own number, and at 25 a second the one at 1.0 s is number 25. This
    // checks the picture on screen, not just the reported time.
    EXPECT_EQ(LumivarFixtures::indexOf(player.playView()->grab().toImage()), 25);
    player.resume();
    ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("end")); }, 30000));
    EXPECT_EQ(reports.events, (QStringList{QStringLiteral("info"), QStringLiteral("started"), QStringLiteral("pause"),
                                           QStringLiteral("seek"), QStringLiteral("resume"), QStringLiteral("end")}));
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusEnded);
    EXPECT_FALSE(reports.offThread);

    // A stop asked for is a stop, not an end.
    reports.events.clear();
    // Playing again from the ended state is allowed and needs no new open.
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(TestWait::until([&] { return player.playStatus() == QVUltraPlayer::kStatusPlaying; }, 20000));
    player.stop();
    ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("stopped")); }, 20000));
    EXPECT_FALSE(reports.events.contains(QStringLiteral("end")));
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusStopped);
}

// Compares the ids the player offers with those found by probing the same file separately, then
// chooses the second track and switches subtitles off.
TEST(QVUltraPlayer, InnerSubtitlesCarryTheStreamsOwnIdsAndCanBeChosen)
{
    const QString clip = twoSubtitleClip();
    ASSERT_FALSE(clip.isEmpty());
    Reports reports;
    QVUltraPlayer player;
    player.setDelegate(&reports);
    ASSERT_TRUE(openAndWait(player, clip, 0, QVUltraPlayer::kPlayTypeLocal, QVUltraPlayer::kSourceTypeFile));
    const auto probedItem = LumivarFixtures::probed(clip);
    const QList<QVUltraSubtitle> subtitles = player.innerSubtitles();
    ASSERT_EQ(subtitles.size(), 2);
    EXPECT_EQ((QList<int32_t>{subtitles[0].streamID, subtitles[1].streamID}), probedItem->subtitleIDs());
    EXPECT_NE(subtitles[0].streamID, subtitles[1].streamID);
    EXPECT_FALSE(subtitles[0].subtitleName.isEmpty());
    // The names must differ, or a user could not tell the two tracks apart in a list.
    EXPECT_NE(subtitles[0].subtitleName, subtitles[1].subtitleName);

    player.setSubtitleStream(subtitles[1].streamID, QString());
    ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("subtitle")); }, 10000));
    // The choice was made by stream id, while the item keeps a position in its list: the second
    // track has index 1.
    EXPECT_EQ(player.mediaItem()->indexOfSelectedSubtitle(), 1);
    EXPECT_FALSE(player.mediaItem()->isNoSubtitle());
    // The id -1 means no subtitle, and the item shows it as soon as the call returns.
    player.setSubtitleStream(-1, QString());
    EXPECT_TRUE(player.mediaItem()->isNoSubtitle());
}

// The fixture's white box shows from 1 s to 2 s at x 17 % to 82 %, y 69 % to 90 % of a blue picture.
TEST(QVUltraPlayer, DrawsTheChosenBitmapSubtitleOnlyWhileItShows)
{
    const SubpictureFixtures::Subtitled& fixture = SubpictureFixtures::subtitled();
    ASSERT_FALSE(fixture.mkv.isEmpty());
    struct Case {
        const char* name;
        QString path;
        int32_t program;
        int32_t sourceType;
    };
    // The same checks run on a file, on title 1 of a disc and on a clip whose picture is larger
    // than the subtitle was made for. The trace adds the case's name to each failure inside.
    for (const Case& c :
         {Case{"dvdsub in MKV", fixture.mkv, 0, QVUltraPlayer::kSourceTypeFile},
          Case{"DVD title", fixture.dvd, 1, QVUltraPlayer::kSourceTypeDvdTitle},
          Case{"dvdsub placed on a larger picture", fixture.smallMkv, 0, QVUltraPlayer::kSourceTypeFile}}) {
        SCOPED_TRACE(c.name);
        Reports reports;
        QVUltraPlayer player;
        player.setDelegate(&reports);
        ASSERT_TRUE(openAndWait(player, c.path, c.program, QVUltraPlayer::kPlayTypeLocal, c.sourceType));
        ASSERT_EQ(player.innerSubtitles().size(), 1);
        player.setVolume(0);
        auto* playback = player.findChild<LumivarPlayback*>();
        auto* view = player.playView()->findChild<LayerPlayerView*>();
        ASSERT_TRUE(playback && view);

        // Playing through: every picture inside the subtitle's time shows it, none outside.
        player.setSubtitleStream(player.innerSubtitles()[0].streamID, QString());
        QList<double> withBox;
        QList<double> withoutBox;
        QObject::connect(playback, &LumivarPlayback::frameChanged, &player, [&] {
            const LumivarVideoFrame& frame = playback->currentFrame();
            const QImage picture = frame.output();
            if (picture.isNull()) {
                return;
            }
            const QRect whole(QPoint(0, 0), picture.size());
            // Two points are needed: (0.5, 0.8) is near the middle of the box and (0.2, 0.72) just
            // inside its top left corner. A box drawn too small or moved right or down would miss
            // the second. White has a grey of 255 and pure blue one of 39, so 200 separates them
            // clearly.
            const bool box = greyAt(picture, whole, 0.5, 0.8) > 200 && greyAt(picture, whole, 0.2, 0.72) > 200;
            (box ? withBox : withoutBox) << frame.sourceTime;
            EXPECT_LT(greyAt(picture, whole, 0.5, 0.3), 100) << "the picture above the box stays blue";
        });
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("end")); }, 30000));
        ASSERT_FALSE(withBox.isEmpty());
        for (const double t : withBox) {
            // One picture lasts 0.04 s, so 0.05 s is allowed on each side. Between 0.95 and 1.05 s
            // a picture may be in either list, and the same holds around 2 s.
            EXPECT_TRUE(t > 0.95 && t < 2.05) << "the box shows at " << t; // a picture's span of slack
        }
        for (const double t : withoutBox) {
            EXPECT_TRUE(t < 1.05 || t > 1.95) << "no box at " << t;
        }
        // One second holds about 25 pictures; a few may be skipped while playing, but the box has
        // to be there for nearly all of its time.
        EXPECT_GT(withBox.size(), 20); // 25 pictures a second
        // The lists have been judged, and the seeks and edits below bring pictures that are
        // checked on the screen instead.
        QObject::disconnect(playback, &LumivarPlayback::frameChanged, &player, nullptr);

        // Seeks while paused land inside and outside it, including past the key frame after its start.
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(TestWait::until([&] { return player.playStatus() == QVUltraPlayer::kStatusPlaying; }, 20000));
        player.pause();
        // The order goes inside, before, after and back inside, so the box has to appear and
        // vanish in both directions and cannot simply be left over from the previous seek.
        for (const auto& [at, shown] :
             {std::pair{1.5, true}, std::pair{0.5, false}, std::pair{2.5, false}, std::pair{1.9, true}}) {
            SCOPED_TRACE(at);
            // Without this the report of the previous seek would end the wait before the new
            // picture is there.
            reports.events.clear();
            player.seek(at);
            ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("seek")); }, 20000));
            const QImage screen = view->grab().toImage();
            // The fractions refer to the picture's place within the view, so empty bands around it
            // do not shift the sampled points.
            const QRect region = view->imageRegion();
            ASSERT_FALSE(region.isEmpty());
            EXPECT_EQ(greyAt(screen, region, 0.5, 0.8) > 200, shown) << greyAt(screen, region, 0.5, 0.8);
            EXPECT_LT(greyAt(screen, region, 0.5, 0.3), 100);
        }
        // Chosen while paused on the picture, or taken away: the picture changes in place.
        player.setSubtitleStream(-1, QString());
        // This change is awaited through the playback itself, which counts as settled once the
        // picture on screen matches the choice.
        ASSERT_TRUE(TestWait::until([&] { return playback->isSettled(); }, 20000));
        EXPECT_LT(greyAt(view->grab().toImage(), view->imageRegion(), 0.5, 0.8), 100);
        player.setSubtitleStream(player.innerSubtitles()[0].streamID, QString());
        ASSERT_TRUE(TestWait::until([&] { return playback->isSettled(); }, 20000));
        EXPECT_GT(greyAt(view->grab().toImage(), view->imageRegion(), 0.5, 0.8), 200);
        // An edit of the paused picture filters it again, subtitle and all, without decoding again.
        const uint64_t sessions = playback->sessionsStarted();
        player.mediaItem()->effect()->saturation = -100;
        // The saturation is written straight into the item's effect, so the playback has to be
        // told to look at the item again.
        playback->updateItem();
        ASSERT_TRUE(TestWait::until([&] { return playback->isSettled(); }, 20000));
        EXPECT_EQ(playback->sessionsStarted(), sessions);
        const QImage grey = view->grab().toImage();
        EXPECT_GT(greyAt(grey, view->imageRegion(), 0.5, 0.8), 200);
        // At full desaturation red and blue must be nearly equal, whereas in the blue picture they
        // are far apart. The centre lies at half the height, above the box that begins at 69 %, so
        // it is the picture and not the subtitle that is measured.
        EXPECT_LT(
            qAbs(qRed(grey.pixel(view->imageRegion().center())) - qBlue(grey.pixel(view->imageRegion().center()))), 10)
            << "the new edit shows";
        EXPECT_TRUE(reports.errors.isEmpty());
    }
}

// Opens the second title of a disc folder and plays it to the end, then asks the same player for a
// title the disc does not have.
TEST(QVUltraPlayer, PlaysADiscTitleWithItsOwnTracks)
{
    const QString folder = QuestrelFixtures::dvdFolder();
    ASSERT_FALSE(folder.isEmpty());
    Reports reports;
    QVUltraPlayer player;
    player.setDelegate(&reports);
    ASSERT_TRUE(openAndWait(player, folder, 2, QVUltraPlayer::kPlayTypeLocal, QVUltraPlayer::kSourceTypeDvdTitle));
    EXPECT_NEAR(player.duration(), 1.0, 0.2); // the second title
    EXPECT_TRUE(player.videoEnabled());
    ASSERT_TRUE(player.mediaItem()->isDVDTitle());
    player.setVolume(0);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(TestWait::until([&] { return reports.events.contains(QStringLiteral("end")); }, 30000));
    EXPECT_TRUE(reports.errors.isEmpty());

    // The failed open must answer its completion, leave the status at ended and add exactly one
    // error; the list was still empty after the first title.
    EXPECT_FALSE(openAndWait(player, folder, 9, QVUltraPlayer::kPlayTypeLocal, QVUltraPlayer::kSourceTypeDvdTitle));
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusEnded);
    EXPECT_EQ(reports.errors.size(), 1);
}

// Asking for a cast is refused during the open. The cast error comes before the general one, and
// the player cannot be played afterwards.
TEST(QVUltraPlayer, CastingFailsAtOnceWithBothErrorReportsAndNoOtherCastMessage)
{
    const QString clip = LumivarFixtures::indexedClip(2.0);
    ASSERT_FALSE(clip.isEmpty());
    Reports reports;
    QVUltraPlayer player;
    player.setDelegate(&reports);
    EXPECT_FALSE(openAndWait(player, clip, 0, QVUltraPlayer::kPlayTypeCast, QVUltraPlayer::kSourceTypeFile));
    // The condition is never true, so this simply lets 200 ms of events pass, in which a late
    // connecting or loading message would join the list.
    TestWait::until([] { return false; }, 200);
    EXPECT_EQ(reports.events, (QStringList{QStringLiteral("castError"), QStringLiteral("error")}));
    EXPECT_EQ(player.playStatus(), QVUltraPlayer::kStatusEnded);
    EXPECT_FALSE(player.play());
}

// Tries a capture before anything is open, after an open and into a folder that does not exist. No
// delegate is set, so the player also has to work without one.
TEST(QVUltraPlayer, CapturesThePictureAsJpegOrLeavesNothing)
{
    const QString clip = LumivarFixtures::indexedClip(2.0);
    ASSERT_FALSE(clip.isEmpty());
    QVUltraPlayer player;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.jpg"));
    EXPECT_FALSE(player.captureImage2File(path)); // nothing shown yet
    ASSERT_TRUE(openAndWait(player, clip, 0, QVUltraPlayer::kPlayTypeLocal, QVUltraPlayer::kSourceTypeFile));
    // The capture is tried again until it succeeds, because the open can complete before the first
    // picture is there. Nothing is played: the opened clip shows a picture by itself.
    ASSERT_TRUE(TestWait::until([&] { return player.captureImage2File(path); }, 20000));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), QSize(160, 120));
    EXPECT_FALSE(player.captureImage2File(folder.filePath(QStringLiteral("gone/shot.jpg"))));
    // Hidden files are listed too, so a temporary left by one of the refused or repeated captures
    // would be found, as would a folder made for the last one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("shot.jpg")});
    // The handle and the buffer path are only stored and read back here; the number is not a real
    // window.
    player.setHostWindowHandle(42);
    player.setBufferPath(folder.path());
    EXPECT_EQ(player.hostWindowHandle(), 42u);
    EXPECT_EQ(player.bufferPath(), folder.path());
}
