/*
 * Loads a real movie through the process-wide load queue and checks who is told about it. Requests
 * carry an owner, a delegate and a completion; the tests destroy owners while requests wait or
 * run, then look at counters and completions. The last test feeds file lists to the background
 * loader and listens to its delegate. Because the queue is shared, each test waits for its last
 * load to end, so the next one finds the queue idle.
 */
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/LoadMedia/MediaLoadInBackground.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/QVMediaLoaderDelegate.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Counting : public QVMediaLoaderDelegate {
public:
    int starts = 0;
    int ends = 0;
    void mediaLoaderDidStartLoad(QVMediaLoader*, const QVLoadingInfo&) override { ++starts; }
    void mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo&) override { ++ends; }
};

} // namespace

TEST(MediaLoadQueue, RequestsRunInOrderAndGoneOwnersAreDropped)
{
    const QString movie = MediaFixtures::videoWithAudio();
    MediaLoadQueue& queue = MediaLoadQueue::share();
    QStringList order;
    // Each completion adds its name and the count of loaded items, or "refused", to order, so the
    // list shows both sequence and outcome.
    auto request = [&](const QString& name, QObject* owner, QVMediaLoaderDelegate* delegate) {
        MediaLoadQueue::Request r;
        r.files = {movie};
        r.owner = owner;
        r.delegate = delegate;
        r.completion = [&order, name](const QVLoadingInfo& info, bool refused) {
            order << name + (refused ? QStringLiteral(" refused") : QStringLiteral(" %1").arg(info.loadedItems.size()));
        };
        return queue.enqueue(std::move(r));
    };
    QObject ownerA;
    auto ownerB = std::make_unique<QObject>();
    QObject ownerC;
    Counting a;
    Counting b;
    Counting c;
    const uint64_t idA = request(QStringLiteral("a"), &ownerA, &a);
    request(QStringLiteral("b"), ownerB.get(), &b);
    const uint64_t idC = request(QStringLiteral("c"), &ownerC, &c);
    // Without a delegate the loader's own answers hold: the file is read.
    request(QStringLiteral("d"), nullptr, nullptr);
    // Checked with no wait in between: on an idle queue the first request runs as soon as it is
    // enqueued, and the later ones wait.
    EXPECT_TRUE(queue.isRunning(idA));
    EXPECT_TRUE(queue.isWaiting(idC));
    // B dies while its request is still waiting behind A.
    ownerB.reset();
    // Three completions are expected from four requests, since the dropped one does not call its
    // completion.
    ASSERT_TRUE(TestWait::until([&] { return order.size() == 3; }, 60000));
    EXPECT_EQ(order, (QStringList{QStringLiteral("a 1"), QStringLiteral("c 1"), QStringLiteral("d 1")}));
    EXPECT_EQ(a.ends, 1);
    EXPECT_EQ(b.starts + b.ends, 0);
    EXPECT_EQ(c.ends, 1);
}

TEST(MediaLoadQueue, ARunningRequestIsWithdrawnAndTheNextStarts)
{
    const QString movie = MediaFixtures::videoWithAudio();
    MediaLoadQueue& queue = MediaLoadQueue::share();
    auto owner = std::make_unique<QObject>();
    Counting first;
    bool firstCompleted = false;
    MediaLoadQueue::Request r;
    // Forty loads of the same movie keep the request busy long enough for its owner to die in the
    // middle.
    r.files = QStringList(40, movie);
    r.owner = owner.get();
    r.delegate = &first;
    r.completion = [&](const QVLoadingInfo&, bool) { firstCompleted = true; };
    const uint64_t id = queue.enqueue(std::move(r));
    // The load must have begun before the owner goes; otherwise this would only repeat the case of
    // a waiting request.
    ASSERT_TRUE(TestWait::until([&] { return first.starts == 1; }));
    owner.reset();
    // Losing the owner does not free the queue on the spot: the request still counts as running
    // here, and the next one is enqueued behind it.
    EXPECT_TRUE(queue.isRunning(id));

    Counting second;
    QObject secondOwner;
    MediaLoadQueue::Request next;
    next.files = {movie};
    next.owner = &secondOwner;
    next.delegate = &second;
    queue.enqueue(std::move(next));
    ASSERT_TRUE(TestWait::until([&] { return second.ends == 1; }, 60000));
    // Looked at only after the second load has ended, when the withdrawn one has had its chance to
    // report.
    EXPECT_EQ(first.ends, 0);
    EXPECT_FALSE(firstCompleted);
}

namespace {

class BackgroundListener : public MediaLoadDelegate {
public:
    QList<QStringList> started;
    int finished = 0;
    int loaded = 0;
    void mediaLoadDidStart(MediaLoadInBackground*, const QStringList& files) override { started << files; }
    void mediaLoadDidFinished(MediaLoadInBackground*, const QVariantList& success, const QVariantList&) override
    {
        ++finished;
        loaded += static_cast<int>(success.size());
    }
};

} // namespace

TEST(MediaLoadInBackground, FiltersTellsAndLoadsThroughTheQueue)
{
    const QString movie = MediaFixtures::videoWithAudio();
    const QString notes = TestHome::path() + QStringLiteral("/notes.txt");
    TestHome::writeFile(notes, "text");
    MediaLoadInBackground loader;
    BackgroundListener listener;
    loader.setDelegate(&listener);
    loader.loadMediaFiles({notes, movie});
    // Only unsupported files: the delegate hears an empty list and the load still runs.
    loader.loadMediaFiles({notes});
    loader.loadMediaFiles({});
    // Three calls give two finishes: a call with an empty list starts nothing, unlike one whose
    // files are all filtered out.
    ASSERT_TRUE(TestWait::until([&] { return listener.finished == 2; }, 60000));
    EXPECT_EQ(listener.started, (QList<QStringList>{{movie}, {}}));
    // The movie of the first call is the one item loaded; the second call adds 0.
    EXPECT_EQ(listener.loaded, 1);
}
