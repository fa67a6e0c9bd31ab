/*
 * Checks in what order the thumbnail queue runs its jobs and when it retries them, and how the
 * screenshot scorer rates plain and noisy pictures. The queue case drives each step by hand: it
 * reports a finished picture or a timeout itself and then looks at the current job and those
 * waiting. The scoring case paints pictures pixel by pixel, saves them as PNG and has them scored
 * from disk.
 */
#include "DataModule/Download/Controller/MTIntelligentScreenshot.h"
#include "DataModule/Download/Controller/ThumbnailServerWraper.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QString makeFile(const QString& name)
{
    const QString path = TestHome::path() + QStringLiteral("/thumbqueue/") + name;
    TestHome::writeFile(path, "video");
    return path;
}

// Keeps each answer as one string, so that a single comparison covers thumbnail, video, id and
// type.
class RecordingDelegate : public ThumbnailServerWraperDelegate {
public:
    void getThumbnailPath(const QString& thumbnail, const QString& video, int32_t id, int32_t type) override
    {
        answers << QStringLiteral("%1 %2 %3 %4").arg(thumbnail, video).arg(id).arg(type);
    }
    QStringList answers;
};

// A picture of 320 x 240 filled by `pixel`, saved with an alpha channel (or without).
QString picture(const QString& name, const std::function<QRgb(int x, int y)>& pixel, bool alpha = true)
{
    // Saving from RGB32 leaves out the alpha channel, which leads to the three-byte RGB888 form
    // checked further down.
    QImage image(320, 240, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, pixel(x, y));
        }
    }
    const QString path = TestHome::path() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(ThumbnailServerWraper, PriorityJobsGoFirstAndATimeoutWithAnEmptyQueueIsNotRetried)
{
    ThumbnailServerWraper queue;
    QList<QTimer*> timers;
    // Keeps each timer within reach, so the case can read its interval without waiting for it to
    // fire. The parent passed in owns it.
    queue.setTimerFactory([&](QObject* parent) {
        auto* timer = new QTimer(parent);
        timers << timer;
        return timer;
    });
    RecordingDelegate downloaded;
    queue.setDownloadedDelegate(&downloaded);

    // A file that does not exist starts no job.
    queue.DownloadedFileForThumbnail(TestHome::path() + QStringLiteral("/none.mp4"), 9, false);
    EXPECT_FALSE(queue.isThumbnailing());

    const QString a = makeFile(QStringLiteral("a.mp4"));
    const QString b = makeFile(QStringLiteral("b.mp4"));
    const QString c = makeFile(QStringLiteral("c.mp4"));
    queue.DownloadedFileForThumbnail(a, 1, false);
    ASSERT_TRUE(queue.isThumbnailing());
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first()->interval(), ThumbnailServerWraper::kTimeoutMs);
    EXPECT_TRUE(timers.first()->isActive());
    queue.DownloadedFileForThumbnail(b, 2, false);
    queue.DownloadedFileForThumbnail(c, 3, true);
    // Job a is already running and no longer counts as waiting, which leaves b and c.
    ASSERT_EQ(queue.waitingJobs().size(), 2u);
    EXPECT_EQ(queue.videoPathForID(c), 3);
    EXPECT_EQ(queue.videoPathForTypeID(c), ThumbnailServerWraper::TypeDownloaded);
    // The lookup answers for c, which is next in line, and gives -1 for b although b waits too.
    EXPECT_EQ(queue.videoPathForID(b), -1);

    // A finished picture goes to the downloaded list and the priority job runs next.
    const QString shot = makeFile(QStringLiteral("a.jpg"));
    queue.thumbnailDidCapturedTo(shot, a);
    // The answer does not have to arrive within the call, hence the wait.
    ASSERT_TRUE(TestWait::until([&] { return !downloaded.answers.isEmpty(); }, 2000));
    EXPECT_EQ(downloaded.answers, QStringList{QStringLiteral("%1 %2 1 1").arg(shot, a)});
    ASSERT_TRUE(queue.currentJob());
    EXPECT_EQ(queue.currentJob()->videoPath, c);
    EXPECT_EQ(queue.currentJob()->tries, 0);

    // A timeout retries while others wait...
    queue.doThumbnailtimeOut();
    EXPECT_EQ(queue.currentJob()->tries, 1);
    EXPECT_TRUE(queue.isThumbnailing());
    // ...and not once the queue is empty.
    queue.selectVideoToThumbnail(true);
    ASSERT_EQ(queue.currentJob()->videoPath, b);
    ASSERT_TRUE(queue.waitingJobs().empty());
    // Taken before the timeout, so the check is that the number does not move, whatever it was.
    const int32_t tries = queue.currentJob()->tries;
    queue.doThumbnailtimeOut();
    EXPECT_EQ(queue.currentJob()->tries, tries);
    EXPECT_TRUE(queue.isTimeout());
    EXPECT_FALSE(queue.isThumbnailing());
    // Giving up also drops the timer, so nothing is left to fire for the abandoned job.
    EXPECT_EQ(queue.timer(), nullptr);
}

TEST(MTIntelligentScreenshot, BlackWhiteGreyAndNoiseScore)
{
    // The fixed seed paints the same noise in each run, which keeps its score of 100 repeatable.
    QRandomGenerator random(7);
    const struct {
        const char* name;
        std::function<QRgb(int, int)> pixel;
        int32_t score;
        bool good;
    } cases[] = {
        {"black", [](int, int) { return qRgba(0, 0, 0, 255); }, 0, false},
        {"white", [](int, int) { return qRgba(255, 255, 255, 255); }, 30, false},
        {"grey", [](int, int) { return qRgba(128, 128, 128, 255); }, 90, false},
        {"noise", [&](int, int) { return qRgba(random.bounded(256), random.bounded(256), random.bounded(256), 255); },
         100, true},
    };
    // Grey reaches 90 and is still rejected; of these four only the noise, at 100, counts as good.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = picture(QString::fromLatin1(c.name), c.pixel);
        EXPECT_EQ(MTIntelligentScreenshot::ScoreScreenshotRecognitionWithImagePath(path), c.score);
        EXPECT_EQ(MTIntelligentScreenshot::ScreenshotRecognitionWithImagePath(path), c.good);
    }
    // Without alpha a pattern gives about 300 samples: the dark test cannot fail the picture.
    const QImage black = MTIntelligentScreenshot::bitmapRepresentation(QImage(picture(
        QStringLiteral("black-rgb"), [](int, int) { return qRgb(0, 0, 0); }, false)));
    ASSERT_EQ(black.format(), QImage::Format_RGB888);
    EXPECT_TRUE(MTIntelligentScreenshot::FilterDarkWithImageRep(black));
    // A tiny picture is sampled at every byte; nothing reads past its end.
    QImage tiny(3, 3, QImage::Format_RGBA8888);
    // The whole picture is 3 x 3 x 4 = 36 bytes.
    tiny.fill(Qt::black);
    EXPECT_EQ(MTIntelligentScreenshot::ScoreFilterDarkWithImageRep(tiny), 30);
    EXPECT_TRUE(MTIntelligentScreenshot::FilterHighlightWithImageRep(tiny));
    // A file that cannot be loaded scores 0, the same as a black picture.
    EXPECT_EQ(MTIntelligentScreenshot::ScoreScreenshotRecognitionWithImagePath(TestHome::path() + "/none.png"), 0);
}
