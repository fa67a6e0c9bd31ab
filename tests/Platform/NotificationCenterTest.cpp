/*
 * Checks who gets a posted notification, in what order and on which thread. Each test makes its
 * own NotificationCenter, registers lambdas under the address of an Owner, posts, and looks at
 * what the lambdas recorded. The first tests stay on one thread; the later ones post from a worker
 * while the GUI thread processes events or removes observers.
 */
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// What counts is an object's address: it is what addObserver and removeObserver are given.
struct Owner {
    int id;
};

TEST(NotificationCenter, DeliversInRegistrationOrderWithObjectFilter)
{
    NotificationCenter center;
    Owner a{1}, b{2}, c{3};
    int sender = 0;
    QStringList calls;
    center.addObserver(&a, QStringLiteral("Ping"), [&](const Notification& n) {
        calls << QStringLiteral("a:%1").arg(n.userInfo.value(QStringLiteral("k")).toInt());
    });
    // The extra argument is a filter: this observer hears "Ping" only when it is posted with
    // &sender as its object.
    center.addObserver(&b, QStringLiteral("Ping"), NotificationCenter::objectRef(&sender),
                       [&](const Notification&) { calls << QStringLiteral("b"); });
    center.addObserver(&c, QStringLiteral("Other"), [&](const Notification&) { calls << QStringLiteral("c"); });

    center.postNotification(QStringLiteral("Ping"), {}, {{QStringLiteral("k"), 7}});
    center.postNotification(QStringLiteral("Ping"), NotificationCenter::objectRef(&sender));
    // The first post names no object, so b is passed over and a reads 7. The second carries no
    // userInfo, so a reads 0 for the missing key, and then b runs. The observer of "Other" hears
    // neither.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("a:7"), QStringLiteral("a:0"), QStringLiteral("b")}));

    const QVariantList items{1, 2, 3};
    QVariant received;
    center.addObserver(&c, QStringLiteral("Items"), [&](const Notification& n) { received = n.object; });
    center.postNotification(QStringLiteral("Items"), items);
    EXPECT_EQ(received.toList(), items);
}

TEST(NotificationCenter, ObserverMayRemoveItselfAndOthersDuringDelivery)
{
    NotificationCenter center;
    Owner a{1}, b{2}, c{3};
    QStringList calls;
    center.addObserver(&a, QStringLiteral("N"), [&](const Notification&) {
        calls << QStringLiteral("a");
        // Removes the observer whose callback is running right now, so removal must not wait for
        // that callback to end when both are on the same thread.
        center.removeObserver(&a);
        center.removeObserver(&b, QStringLiteral("N"));
    });
    center.addObserver(&b, QStringLiteral("N"), [&](const Notification&) { calls << QStringLiteral("b"); });
    center.addObserver(&c, QStringLiteral("N"), [&](const Notification&) { calls << QStringLiteral("c"); });

    center.postNotification(QStringLiteral("N"));
    center.postNotification(QStringLiteral("N"));
    // In the first post a removes b before its turn, so b is skipped although it was registered
    // when the post began. Only c is left for the second post.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("c")}));
}

TEST(NotificationCenter, RemoveByNameKeepsOtherNames)
{
    NotificationCenter center;
    Owner a{1};
    int count = 0;
    center.addObserver(&a, QStringLiteral("One"), [&](const Notification&) { ++count; });
    center.addObserver(&a, QStringLiteral("Two"), [&](const Notification&) { count += 10; });
    center.removeObserver(&a, QStringLiteral("One"));
    center.postNotification(QStringLiteral("One"));
    center.postNotification(QStringLiteral("Two"));
    // The two steps differ so that the sum tells who ran: 10 is "Two" alone, while 1 or 11 would
    // mean that "One" still fired.
    EXPECT_EQ(count, 10);
}

TEST(NotificationCenter, PostOnMainThreadFromWorker)
{
    NotificationCenter center;
    Owner a{1};
    QThread* deliveredOn = nullptr;
    int count = 0;
    center.addObserver(&a, QStringLiteral("N"), [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        ++count;
    });

    // Waiting: the observer has run on the GUI thread when the worker's call returns.
    std::atomic<int> seenByWorker{-1};
    std::thread worker([&] {
        center.postNotificationOnMainThread(QStringLiteral("N"), {}, {}, true);
        seenByWorker = count;
    });
    // The worker is blocked until the observer has run here, so this thread has to process events
    // before it may join.
    while (seenByWorker < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(seenByWorker.load(), 1);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

    // Not waiting: queued, delivered once the GUI thread's loop runs.
    std::thread([&] { center.postNotificationOnMainThread(QStringLiteral("N")); }).join();
    // The posting thread has ended, yet the count is unchanged: the notification is still waiting
    // in this thread's event queue.
    EXPECT_EQ(count, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(count, 2);

    // On the GUI thread: at once.
    center.postNotificationOnMainThread(QStringLiteral("N"));
    EXPECT_EQ(count, 3);
}

TEST(NotificationCenter, ConcurrentPostsAndRemovals)
{
    NotificationCenter center;
    std::atomic<int> delivered{0};
    Owner owners[8];
    for (auto& owner : owners) {
        center.addObserver(&owner, QStringLiteral("N"), [&](const Notification&) { ++delivered; });
    }
    std::thread poster([&] {
        for (int i = 0; i < 2000; ++i) {
            center.postNotification(QStringLiteral("N"));
        }
    });
    // Overlaps with the posting thread on purpose. How many calls get through depends on timing,
    // from none up to 2000 * 8, so the number itself is not checked.
    for (auto& owner : owners) {
        center.removeObserver(&owner);
    }
    poster.join();
    // Read after join(), when no delivery can be running any more. With the eight observers gone,
    // one more post must leave it as it is.
    const int before = delivered;
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(delivered.load(), before);
}

// An observer removed on one thread while another delivers to it: removal waits for the call to
// end, so the owner can be freed at once; no call starts after it.
TEST(NotificationCenter, RemovalWaitsForADeliveryOnAnotherThread)
{
    NotificationCenter center;
    Owner owner{1};
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    center.addObserver(&owner, QStringLiteral("N"), [&](const Notification&) {
        ++calls;
        inside = true;
        // Keeps the callback busy long enough for removeObserver to be called in the middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    std::thread poster([&] { center.postNotification(QStringLiteral("N")); });
    // Without this wait, the removal could come before the delivery starts and the test would show
    // nothing.
    while (!inside) {
        std::this_thread::yield();
    }
    center.removeObserver(&owner);
    // Set on the callback's last line, so true here means that removeObserver did not return
    // before the callback was through.
    EXPECT_TRUE(finished.load());
    poster.join();
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls.load(), 1);
}

} // namespace
