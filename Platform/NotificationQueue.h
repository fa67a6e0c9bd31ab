#pragma once

#include "Platform/NotificationCenter.h"

#include <QStringList>

#include <memory>

// Notifications held back and posted later on the GUI thread, with matching queued ones merged
// ("coalesced") into the newest. Thread-safe: any thread may enqueue and dequeue. Queued
// notifications are posted to the queue's centre on the GUI thread; `PostNow` posts on the calling
// thread before `enqueueNotification` returns.
//
// A queue must outlive the posts it has queued only if they are to be delivered: a destroyed queue
// drops what it still holds.
class NotificationQueue {
public:
    // When a queued notification is posted.
    enum PostingStyle : int {
        // Once the events waiting on the GUI thread have been handled (a zero-timeout timer), after
        // every as-soon-as-possible notification queued so far.
        PostWhenIdle = 1,
        // On the next pass of the GUI thread's event loop.
        PostASAP = 2,
        // At once, after coalescing.
        PostNow = 3,
    };

    // Bits of the coalescing mask: a queued notification is dropped in favour of the new one when
    // it matches on every set bit (same name, same object). 0 keeps every one.
    enum CoalescingMask : unsigned {
        NoCoalescing = 0,
        CoalescingOnName = 1,
        CoalescingOnSender = 2,
    };

    // The application's queue, posting to `NotificationCenter::defaultCenter()`.
    static NotificationQueue& defaultQueue();

    // `center` must outlive the queue.
    explicit NotificationQueue(NotificationCenter& center);
    ~NotificationQueue();
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    // Queues with CoalescingOnName | CoalescingOnSender.
    void enqueueNotification(const Notification& notification, PostingStyle postingStyle);
    // `modes` name run-loop modes; Qt's event loop has one, so every mode is served and the list
    // is accepted only for the callers' sake.
    void enqueueNotification(const Notification& notification, PostingStyle postingStyle, unsigned coalesceMask,
                             const QStringList& modes = {});

    // Removes the queued notifications that match `notification` on every bit of `coalesceMask`
    // (with 0, none).
    void dequeueNotificationsMatching(const Notification& notification, unsigned coalesceMask);

    // How many notifications wait, of both styles.
    int pendingCount() const;

private:
    struct State;
    static void flush(const std::weak_ptr<State>& state, bool includeIdle);

    std::shared_ptr<State> m_state;
};
