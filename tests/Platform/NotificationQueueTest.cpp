/*
 * Checks when queued notifications are delivered, which of them replace one another, and on which
 * thread they arrive. A Recorder owns the centre and notes what is delivered; a queue made on top
 * of that centre holds notifications until the event loop runs. The tests enqueue, pump events
 * until nothing is pending or a time limit passes, and compare the recorded ids. In each test the
 * recorder is made before the queue, so that the centre outlives it.
 */
#include "Platform/NotificationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Gives up silently after 5 seconds, so that a lost notification can't hang the run. Callers have
// to check the outcome themselves.
void pumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Records the "id" of every notification the centre delivers, with the delivering thread.
struct Recorder {
    NotificationCenter center;
    QStringList ids;
    std::vector<QThread*> threads;

    explicit Recorder(const QStringList& names)
    {
        for (const QString& name : names) {
            // The callback holds this object's address, so a Recorder must stay where it was built
            // and not be copied or moved.
            center.addObserver(this, name, [this](const Notification& n) {
                ids << n.userInfo.value(QStringLiteral("id")).toString();
                threads.push_back(QThread::currentThread());
            });
        }
    }
};

// The sender is a plain number held in a variant, so two notes with the same number count as
// having the same sender. The id takes no part in matching and just tells them apart in the
// record.
Notification note(const QString& name, int sender, const QString& id)
{
    return {name, sender, {{QStringLiteral("id"), id}}};
}

const QString kN = QStringLiteral("N");
const QString kM = QStringLiteral("M");

} // namespace

TEST(NotificationQueue, CoalescingMasks)
{
    // The new note is N from sender 1. Matching on the name drops a and b; matching on the sender
    // drops a and c. With both flags a note must match in both, so only a goes.
    const std::vector<std::pair<unsigned, QStringList>> cases{
        {NotificationQueue::NoCoalescing, {"a", "b", "c", "new"}},
        {NotificationQueue::CoalescingOnName, {"c", "new"}},
        {NotificationQueue::CoalescingOnSender, {"b", "new"}},
        {NotificationQueue::CoalescingOnName | NotificationQueue::CoalescingOnSender, {"b", "c", "new"}},
    };
    for (const auto& [mask, expected] : cases) {
        Recorder recorder({kN, kM});
        NotificationQueue queue(recorder.center);
        queue.enqueueNotification(note(kN, 1, "a"), NotificationQueue::PostASAP, NotificationQueue::NoCoalescing);
        queue.enqueueNotification(note(kN, 2, "b"), NotificationQueue::PostWhenIdle, NotificationQueue::NoCoalescing);
        queue.enqueueNotification(note(kM, 1, "c"), NotificationQueue::PostASAP, NotificationQueue::NoCoalescing);
        queue.enqueueNotification(note(kN, 1, "new"), NotificationQueue::PostWhenIdle, mask);
        // Enqueuing alone delivers nothing, not even in the as-soon-as-possible style.
        EXPECT_TRUE(recorder.ids.isEmpty()) << mask;
        pumpUntil([&] { return queue.pendingCount() == 0; });
        // As-soon-as-possible ones come first, then the idle ones, each in queue order.
        QStringList sorted = expected;
        // Moves a and c to the front and keeps the order within each group. For the first mask, a,
        // b, c, new becomes a, c, b, new.
        std::stable_partition(sorted.begin(), sorted.end(),
                              [](const QString& id) { return id == QStringLiteral("a") || id == QStringLiteral("c"); });
        EXPECT_EQ(recorder.ids, sorted) << mask;
    }
}

TEST(NotificationQueue, PostingStyles)
{
    Recorder recorder({kN, kM});
    NotificationQueue queue(recorder.center);

    queue.enqueueNotification(note(kN, 1, "idle"), NotificationQueue::PostWhenIdle, NotificationQueue::NoCoalescing);
    queue.enqueueNotification(note(kM, 1, "asap"), NotificationQueue::PostASAP, NotificationQueue::NoCoalescing);
    EXPECT_EQ(queue.pendingCount(), 2);

    // Now posts before returning, and drops the queued ones it coalesces with.
    queue.enqueueNotification(note(kN, 1, "now"), NotificationQueue::PostNow);
    EXPECT_EQ(recorder.ids, QStringList{"now"});
    // "idle" has the same name and sender as "now" and is gone. "asap" has another name and stays.
    EXPECT_EQ(queue.pendingCount(), 1);

    QCoreApplication::processEvents(); // one pass delivers the as-soon-as-possible one
    EXPECT_EQ(recorder.ids, (QStringList{"now", "asap"}));

    queue.enqueueNotification(note(kN, 2, "idle2"), NotificationQueue::PostWhenIdle);
    queue.enqueueNotification(note(kM, 2, "asap2"), NotificationQueue::PostASAP);
    pumpUntil([&] { return queue.pendingCount() == 0; });
    // "idle2" was enqueued before "asap2" but comes after it: the style outranks the queue order.
    EXPECT_EQ(recorder.ids, (QStringList{"now", "asap", "asap2", "idle2"}));

    queue.enqueueNotification(note(kN, 3, "gone"), NotificationQueue::PostASAP);
    // The note given here is only a pattern. Its sender 3 matches that of "gone", and its empty id
    // does not matter.
    queue.dequeueNotificationsMatching(note(kN, 3, {}), NotificationQueue::CoalescingOnSender);
    EXPECT_EQ(queue.pendingCount(), 0);

    // An unknown style neither posts nor drops what it would have coalesced with.
    queue.enqueueNotification(note(kN, 4, "kept"), NotificationQueue::PostASAP);
    queue.enqueueNotification(note(kN, 4, "bad"), NotificationQueue::PostingStyle(9));
    EXPECT_EQ(queue.pendingCount(), 1);
    pumpUntil([&] { return queue.pendingCount() == 0; });
    // "bad" came after "kept", so it would be the last entry had it been posted.
    EXPECT_EQ(recorder.ids.last(), QStringLiteral("kept"));
}

TEST(NotificationQueue, DeliversOnTheGuiThreadAndDropsWhatADestroyedQueueHeld)
{
    Recorder recorder({kN});
    auto queue = std::make_unique<NotificationQueue>(recorder.center);
    std::thread worker([&] { queue->enqueueNotification(note(kN, 1, "from worker"), NotificationQueue::PostASAP); });
    // Joined before the queue is used again, so the two threads don't touch it at the same time.
    worker.join();
    pumpUntil([&] { return !recorder.ids.isEmpty(); });
    ASSERT_EQ(recorder.ids, QStringList{"from worker"});
    EXPECT_EQ(recorder.threads.front(), QCoreApplication::instance()->thread());

    queue->enqueueNotification(note(kN, 2, "dropped"), NotificationQueue::PostWhenIdle);
    // Destroyed while "dropped" is still pending, as no events were processed since it was
    // enqueued.
    queue.reset();
    // A fixed number of passes, as there is no event to wait for: these give an idle notification
    // the chance to appear if it were still held somewhere.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(recorder.ids, QStringList{"from worker"});
}
