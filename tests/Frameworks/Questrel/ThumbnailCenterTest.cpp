/*
 * Tests the shared thumbnail center with real clips, a disc image and files that give no picture.
 * Requests carry a target, which stores its answers as they arrive, so the tests wait for them
 * before checking path, time, program and pixels. The last test uses the pick call instead, which
 * returns its path directly. The center is one instance for all tests, so its counters carry over
 * from one to the next.
 */
#include "QuestrelFixtures.h"

#include "Questrel/ThumbnailCenter.h"
#include "Questrel/ThumbnailTarget.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Answer {
    QString path;
    int64_t time;
    int64_t program;
};

class RecordingTarget : public ThumbnailTarget {
public:
    // The center must not call a target that no longer exists, so each one takes itself off before
    // its memory goes. This also covers a test that ends early at a failed ASSERT.
    ~RecordingTarget() override { ThumbnailCenter::defaultThumbnailCenter().removeTarget(this); }
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override
    {
        // Answers must arrive on the application's thread, which is why the list below needs no
        // lock.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answers.push_back({path, time, programID});
    }
    std::vector<Answer> answers;
};

} // namespace

TEST(ThumbnailCenter, AnswersAJpegOfTheRequestedSizeInTheCache)
{
    const QString clip = MediaFixtures::videoWithAudio(QSize(320, 240), 2.0);
    ThumbnailCenter& center = ThumbnailCenter::defaultThumbnailCenter();
    RecordingTarget target;
    center.thumbnailWithMediaPath(clip, &target);
    ASSERT_TRUE(TestWait::until([&] { return !target.answers.empty(); }));
    const Answer& answer = target.answers[0];
    // A request without time or program is answered with time 0 and program -1.
    EXPECT_EQ(answer.time, 0);
    EXPECT_EQ(answer.program, -1);
    ASSERT_FALSE(answer.path.isEmpty());
    EXPECT_TRUE(answer.path.startsWith(TestHome::path()));
    EXPECT_TRUE(answer.path.contains(QStringLiteral("/thumbnails/")));
    // Fitted to a height of 135, the 320x240 clip is 180 wide, which leaves bars of (240 - 180) /
    // 2 = 30 pixels. So x = 5 lies in the left bar and x = 120 in the picture. The grey limit of
    // 30 leaves room for JPEG losses.
    const QImage image(answer.path);
    EXPECT_EQ(image.size(), QSize(240, 135));
    // 4:3 fitted into 16:9: black bars left and right, picture in the middle.
    EXPECT_LT(qGray(image.pixel(5, 67)), 30);
    EXPECT_GT(qGray(image.pixel(120, 67)), 30);

    RecordingTarget small;
    center.thumbnailWithMediaPathTargetLevel(clip, &small, 0, 1);
    ASSERT_TRUE(TestWait::until([&] { return !small.answers.empty(); }));
    EXPECT_EQ(small.answers[0].time, 1);
    // Another time of the same clip must not reuse the first file.
    EXPECT_NE(small.answers[0].path, answer.path);
}

TEST(ThumbnailCenter, EqualRequestsShareOneDecodeAndRemovedTargetsGetNothing)
{
    const QString clip = MediaFixtures::videoOnly(QSize(160, 120), 1.5);
    ThumbnailCenter& center = ThumbnailCenter::defaultThumbnailCenter();
    // Earlier tests have already raised this count, so only the difference is checked.
    const int64_t before = center.decodesStarted();
    RecordingTarget a;
    RecordingTarget b;
    // Held by pointer so that the test decides when it is destroyed, after its list has been
    // checked.
    auto removed = std::make_unique<RecordingTarget>();
    center.thumbnailWithMediaPath(clip, &a, QSize(96, 54));
    center.thumbnailWithMediaPath(clip, removed.get(), QSize(96, 54));
    center.thumbnailWithMediaPath(clip, &b, QSize(96, 54));
    // The removal comes after the request was accepted but before any wait, so it has to cancel an
    // answer still on its way. The two other targets must still get theirs.
    center.removeTarget(removed.get());
    EXPECT_EQ(center.decodesStarted() - before, 1);
    ASSERT_TRUE(TestWait::until([&] { return !a.answers.empty() && !b.answers.empty(); }));
    // The condition is never true, so this just lets 100 ms pass and ignores the result. An answer
    // wrongly sent to the removed target, or a second one to `a`, gets time to arrive.
    TestWait::until([] { return false; }, 100);
    EXPECT_TRUE(removed->answers.empty());
    EXPECT_EQ(a.answers.size(), 1u);
    EXPECT_EQ(a.answers[0].path, b.answers[0].path);
    EXPECT_EQ(QImage(a.answers[0].path).size(), QSize(96, 54));
    removed.reset(); // its destructor removes it again: harmless
}

TEST(ThumbnailCenter, DiscTitlesCoversAndFailures)
{
    ThumbnailCenter& center = ThumbnailCenter::defaultThumbnailCenter();
    const QString disc = QuestrelFixtures::dvdImage();
    ASSERT_FALSE(disc.isEmpty());
    RecordingTarget title;
    center.thumbnailWithDVDPath(disc, &title, -1, 2, 0x1e0);
    RecordingTarget cover;
    center.thumbnailWithMediaPath(QuestrelFixtures::withCover(), &cover);
    // A sound file without a picture still gets an answer, with an empty path. Were failures
    // silent, the wait below would run into its time limit.
    RecordingTarget none;
    center.thumbnailWithMediaPath(MediaFixtures::audioOnly(), &none);
    RecordingTarget broken;
    const QString junk = TestHome::path() + QStringLiteral("/junk.mp4");
    TestHome::writeFile(junk, QByteArray(5000, 'j'));
    center.thumbnailWithMediaPath(junk, &broken);
    RecordingTarget pipeTarget; // a pipe never blocks a decoder slot
    const QString pipe = TestHome::path() + QStringLiteral("/thumbnail-pipe.mp4");
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    center.thumbnailWithMediaPath(pipe, &pipeTarget);
    // All five requests are pending together, so one that hangs must not hold up the others.
    ASSERT_TRUE(TestWait::until(
        [&] {
            return !title.answers.empty() && !cover.answers.empty() && !none.answers.empty() &&
                   !broken.answers.empty() && !pipeTarget.answers.empty();
        },
        30000));
    EXPECT_EQ(title.answers[0].program, 2);
    EXPECT_EQ(QImage(title.answers[0].path).size(), QSize(240, 135));
    const QImage coverImage(cover.answers[0].path);
    ASSERT_FALSE(coverImage.isNull());
    // The square cover sits in the middle of the wide frame, so the centre pixel belongs to it.
    // The limit is 200, not 255, because JPEG shifts colours.
    EXPECT_GT(qRed(coverImage.pixel(120, 67)), 200); // the red cover
    EXPECT_TRUE(none.answers[0].path.isEmpty());
    EXPECT_TRUE(broken.answers[0].path.isEmpty());
    EXPECT_TRUE(pipeTarget.answers[0].path.isEmpty());
}

TEST(ThumbnailCenter, PicksAreFilesTheCallerMayTake)
{
    ThumbnailCenter& center = ThumbnailCenter::defaultThumbnailCenter();
    const QString clip = MediaFixtures::videoOnly();
    const QString first = center.pickThumbnailWithMediaPath(clip, -1, -1);
    ASSERT_FALSE(first.isEmpty());
    const QString taken = TestHome::path() + QStringLiteral("/taken.jpg");
    // Moving the file away stands for a caller that keeps it. The next pick must deliver a new,
    // readable file under another path, not the one that is gone.
    ASSERT_TRUE(QFile::rename(first, taken));
    const QString second = center.pickThumbnailWithMediaPath(clip, -1, -1);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_FALSE(QImage(second).isNull());
    // A missing source gives an empty path as the return value.
    EXPECT_TRUE(center.pickThumbnailWithMediaPath(TestHome::path() + QStringLiteral("/gone.mp4"), -1, -1).isEmpty());
}
