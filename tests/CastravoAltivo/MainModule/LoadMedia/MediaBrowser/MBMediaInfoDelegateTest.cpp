/*
 * Checks how thumbnail requests from the media browser are queued and completed. A test hands
 * tasks to snapshot(), the delegate asks its requester for a picture and keeps the task pending,
 * and a finished picture is matched to waiting tasks by media path and handed over through
 * workDidDone(). The first tests swap in a requester that just notes the paths and then play the
 * answer by hand; the last one has a real thumbnail made.
 */
#include "MainModule/LoadMedia/MediaBrowser/MBMediaInfoDelegate.h"
#include "Panorel/SnapshotTask.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Task : public SnapshotTask {
public:
    Task(QString path, QStringList* log = nullptr, QString name = {}, bool fails = false)
        : m_path(std::move(path)), m_name(std::move(name)), m_log(log), m_fails(fails)
    {
    }
    QString urlString() const override { return m_path; }
    // Notes the call before throwing, so a failing task still shows up in done and in the shared
    // log, which gives the order across tasks.
    void workDidDone(const QString& imagePath) override
    {
        done << imagePath;
        if (m_log) {
            *m_log << m_name;
        }
        if (m_fails) {
            throw std::runtime_error("the browser's cell is gone");
        }
    }
    QStringList done;

private:
    QString m_path;
    QString m_name;
    QStringList* m_log;
    bool m_fails;
};

struct Requests {
    QStringList paths;
    MBMediaInfoDelegate::ThumbnailRequester requester()
    {
        // The returned function keeps a pointer to this object, so it must outlive the delegate;
        // the tests declare it first.
        return [this](const QString& path, ThumbnailTarget*) { paths << path; };
    }
};

} // namespace

TEST(MBMediaInfoDelegate, EveryRequestForAPathCompletesInOrderOthersWait)
{
    Requests requests;
    MBMediaInfoDelegate delegate(requests.requester());
    QStringList order;
    Task first(QStringLiteral("/m/a.mp4"), &order, QStringLiteral("first"), true); // its failure stops no other
    Task other(QStringLiteral("/m/b.mp4"), &order, QStringLiteral("other"));
    Task second(QStringLiteral("/m/a.mp4"), &order, QStringLiteral("second"));
    delegate.snapshot(&first);
    delegate.snapshot(&other);
    delegate.snapshot(&second);
    // Both requests for a.mp4 reach the requester: a path already asked for by another task is
    // asked for again.
    EXPECT_EQ(requests.paths.size(), 3);

    delegate.onThumbnailEndForMedia(QStringLiteral("/m/a.mp4"), QStringLiteral("/cache/a.jpg"), 0, -1);
    EXPECT_EQ(first.done, QStringList{QStringLiteral("/cache/a.jpg")});
    EXPECT_EQ(second.done, QStringList{QStringLiteral("/cache/a.jpg")});
    EXPECT_TRUE(other.done.isEmpty());
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Three were pending; the two for a.mp4 are gone, the one that threw included, and b.mp4 is
    // left.
    EXPECT_EQ(delegate.pendingCount(), 1);
}

TEST(MBMediaInfoDelegate, TheSameRequestTwiceStartsOneThumbnail)
{
    Requests requests;
    MBMediaInfoDelegate delegate(requests.requester());
    Task task(QStringLiteral("/m/a.mp4"));
    delegate.snapshot(&task);
    delegate.snapshot(&task);
    EXPECT_EQ(requests.paths, QStringList{QStringLiteral("/m/a.mp4")});
    EXPECT_EQ(delegate.pendingCount(), 1);
    // Takes the picture first and the media path second, the reverse of onThumbnailEndForMedia().
    delegate.onGetThumbnail(QStringLiteral("/cache/a.jpg"), QStringLiteral("/m/a.mp4"),
                            MBMediaInfoDelegate::kThumbnailSize);
    EXPECT_EQ(task.done.size(), 1);
}

TEST(MBMediaInfoDelegate, AThumbnailNoRequestWaitsForChangesNothing)
{
    Requests requests;
    MBMediaInfoDelegate delegate(requests.requester());
    Task task(QStringLiteral("/m/a.mp4"));
    delegate.snapshot(&task);
    delegate.onGetThumbnail(QStringLiteral("/cache/b.jpg"), QStringLiteral("/m/b.mp4"),
                            MBMediaInfoDelegate::kThumbnailSize);
    delegate.onGetThumbnail(QStringLiteral("/cache/b.jpg"), QString(), MBMediaInfoDelegate::kThumbnailSize);
    // No picture could be made: nothing to hand over.
    delegate.onThumbnailEndForMedia(QStringLiteral("/m/a.mp4"), QString(), 0, -1);
    EXPECT_TRUE(task.done.isEmpty());
    EXPECT_EQ(delegate.pendingCount(), 1);
}

TEST(MBMediaInfoDelegate, ARealThumbnailCompletesItsRequest)
{
    const QString movie = MediaFixtures::videoOnly();
    ASSERT_FALSE(movie.isEmpty());
    MBMediaInfoDelegate delegate;
    Task task(movie);
    delegate.snapshot(&task);
    // No requester was given, so the picture is made for real and arrives later; the test allows
    // it up to 60 seconds.
    ASSERT_TRUE(TestWait::until([&] { return !task.done.isEmpty(); }, 60000));
    ASSERT_EQ(task.done.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(task.done[0]));
    EXPECT_FALSE(QImage(task.done[0]).isNull());
    EXPECT_EQ(delegate.pendingCount(), 0);
}
