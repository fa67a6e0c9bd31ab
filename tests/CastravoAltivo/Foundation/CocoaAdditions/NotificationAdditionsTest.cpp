/*
 * Checks that notifications posted or queued from any thread are delivered on the GUI thread. On
 * that thread the helpers use the centre or queue they are given; from a worker, delivery goes
 * through the default centre or default queue. The tests run on the GUI thread and must process
 * events themselves, or work handed over by a worker would never arrive. Observers record what
 * they receive and on which thread.
 */
#include "Foundation/CocoaAdditions/NotificationCenterAdditions.h"
#include "Foundation/CocoaAdditions/NotificationQueueAdditions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

const QString kName = QStringLiteral("TrimTimelineChanged");

// Processes events until the condition holds or five seconds have passed. It returns silently on a
// timeout, so callers must check the result themselves.
void pumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

QThread* guiThread()
{
    return QCoreApplication::instance()->thread();
}

// An observer of the default centre for the length of a test.
struct DefaultObserver {
    QStringList received;
    QThread* thread = nullptr;

    DefaultObserver()
    {
        // The object's address serves as the observer key. The callback captures this, so the
        // destructor must remove it before the object goes.
        NotificationCenter::defaultCenter().addObserver(this, kName, [this](const Notification& n) {
            thread = QThread::currentThread();
            received << n.userInfo.value(QStringLiteral("id")).toString();
        });
    }
    ~DefaultObserver() { NotificationCenter::defaultCenter().removeObserver(this); }
};

} // namespace

TEST(NotificationCenterAdditions, OnTheMainThreadTheReceiverPostsAtOnce)
{
    NotificationCenter center;
    int calls = 0;
    center.addObserver(&calls, kName, [&](const Notification& n) {
        ++calls;
        EXPECT_EQ(n.userInfo.value(QStringLiteral("k")).toInt(), 1);
    });
    NotificationCenterAdditions::postNotificationOnMainThread(center, {kName, {}, {{QStringLiteral("k"), 1}}}, false);
    // No events are processed between the post and this check, so delivery must have happened
    // inside the call, even with waiting turned off.
    EXPECT_EQ(calls, 1);
    NotificationCenterAdditions::postNotificationNameOnMainThread(center, kName, {}, {{QStringLiteral("k"), 1}}, false);
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenterAdditions, FromAWorkerTheDefaultCentrePostsOnTheMainThread)
{
    DefaultObserver observer;
    std::atomic<bool> waitedCallSawDelivery{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Nothing observes this centre. The observer sits on the default one, so its receiving
        // anything shows where a worker's posts go.
        NotificationCenter unused;
        NotificationCenterAdditions::postNotificationNameOnMainThread(
            unused, kName, {}, {{QStringLiteral("id"), QStringLiteral("waited")}}, true);
        // Read straight after the waiting call: the entry is there only if that call returned
        // after delivery.
        waitedCallSawDelivery = observer.received.contains(QStringLiteral("waited"));
        NotificationCenterAdditions::postNotificationOnMainThread(
            unused, {kName, {}, {{QStringLiteral("id"), QStringLiteral("later")}}}, false);
        done = true;
    });
    // Events must be processed before the join. The worker's first call waits for this thread, so
    // joining first would block both for good.
    pumpUntil([&] { return done.load() && observer.received.size() == 2; });
    worker.join();
    EXPECT_TRUE(waitedCallSawDelivery.load());
    EXPECT_EQ(observer.received, (QStringList{QStringLiteral("waited"), QStringLiteral("later")}));
    EXPECT_EQ(observer.thread, guiThread());
}

TEST(NotificationQueueAdditions, QueuesAtOnceOnTheMainThreadAndThroughTheDefaultQueueElsewhere)
{
    NotificationCenter center;
    NotificationQueue queue(center);
    int calls = 0;
    center.addObserver(&calls, kName, [&](const Notification&) { ++calls; });
    NotificationQueueAdditions::enqueueNotificationOnMainThread(queue, {kName, {}, {}}, NotificationQueue::PostASAP);
    // Unlike a direct post, a queued one is still pending here and is delivered only once events
    // are processed.
    EXPECT_EQ(queue.pendingCount(), 1);
    pumpUntil([&] { return calls == 1; });
    EXPECT_EQ(calls, 1);

    // Two posts from a worker with one name and no object coalesce into the later one.
    DefaultObserver observer;
    std::thread worker([] {
        for (const char* id : {"first", "second"}) {
            NotificationQueueAdditions::enqueueNotificationOnMainThread(
                NotificationQueue::defaultQueue(), {kName, {}, {{QStringLiteral("id"), QString::fromLatin1(id)}}},
                NotificationQueue::PostWhenIdle);
        }
    });
    // Joining without processing events works only because queuing does not wait for the GUI
    // thread.
    worker.join();
    EXPECT_TRUE(observer.received.isEmpty()); // the worker never waits
    pumpUntil([&] { return !observer.received.isEmpty() && NotificationQueue::defaultQueue().pendingCount() == 0; });
    // One more round of events gives a post that was wrongly kept apart the chance to show up
    // before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(observer.received, QStringList{QStringLiteral("second")});
    EXPECT_EQ(observer.thread, guiThread());
}
