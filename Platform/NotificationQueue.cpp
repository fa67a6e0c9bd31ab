/*
 * Holds notifications in two lists, as-soon-as-possible and idle, until a flush on the GUI thread
 * posts them to the centre. Enqueuing first drops the matching entries from both lists, then
 * appends the new one and schedules a flush if none of its kind is due. A scheduled flush carries
 * a weak pointer to the shared state, so it does nothing once the queue is gone. The mutex guards
 * the lists and flags and is released before posting.
 */
#include "Platform/NotificationQueue.h"

#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

struct NotificationQueue::State {
    explicit State(NotificationCenter& c) : center(c) {}

    NotificationCenter& center;
    mutable QMutex mutex;
    std::vector<Notification> asap;
    std::vector<Notification> idle;
    // Set by the first entry and cleared by the flush that takes the list, so a burst of entries
    // costs one event.
    bool asapScheduled = false;
    bool idleScheduled = false;
};

namespace {

// Only the set bits are compared: a queued "a" from X matches an incoming "a" from Y on the name
// alone, but not with both bits set.
bool matches(const Notification& queued, const Notification& incoming, unsigned mask)
{
    if (mask == NotificationQueue::NoCoalescing) {
        return false;
    }
    if ((mask & NotificationQueue::CoalescingOnName) && queued.name != incoming.name) {
        return false;
    }
    if ((mask & NotificationQueue::CoalescingOnSender) && queued.object != incoming.object) {
        return false;
    }
    return true;
}

void removeMatching(std::vector<Notification>& list, const Notification& incoming, unsigned mask)
{
    std::erase_if(list, [&](const Notification& queued) { return matches(queued, incoming, mask); });
}

} // namespace

// Posts what is due outside the lock; notifications queued by the observers meanwhile wait for the
// next flush.
void NotificationQueue::flush(const std::weak_ptr<State>& weak, bool includeIdle)
{
    // The strong reference keeps the lists and the mutex alive to the end of the flush, even if an
    // observer destroys the queue.
    const std::shared_ptr<State> state = weak.lock();
    if (!state) {
        return;
    }
    std::vector<Notification> due;
    {
        QMutexLocker lock(&state->mutex);
        due.swap(state->asap);
        // An idle flush clears this too while the other event may still be waiting. That event
        // then finds an empty list, or posts what was queued since.
        state->asapScheduled = false;
        if (includeIdle) {
            due.insert(due.end(), std::make_move_iterator(state->idle.begin()),
                       std::make_move_iterator(state->idle.end()));
            state->idle.clear();
            state->idleScheduled = false;
        }
    }
    for (const Notification& notification : due) {
        state->center.postNotification(notification.name, notification.object, notification.userInfo);
    }
}

NotificationQueue& NotificationQueue::defaultQueue()
{
    // Never destroyed, like the default centre: worker threads may still queue during shutdown.
    static NotificationQueue* queue = new NotificationQueue(NotificationCenter::defaultCenter());
    return *queue;
}

NotificationQueue::NotificationQueue(NotificationCenter& center) : m_state(std::make_shared<State>(center)) {}

NotificationQueue::~NotificationQueue() = default;

void NotificationQueue::enqueueNotification(const Notification& notification, PostingStyle postingStyle)
{
    enqueueNotification(notification, postingStyle, CoalescingOnName | CoalescingOnSender);
}

void NotificationQueue::enqueueNotification(const Notification& notification, PostingStyle postingStyle,
                                            unsigned coalesceMask, const QStringList& modes)
{
    Q_UNUSED(modes);
    if (postingStyle != PostWhenIdle && postingStyle != PostASAP && postingStyle != PostNow) {
        // An unknown style neither posts nor drops what is already queued.
        qWarning("NotificationQueue: unknown posting style %d for %s; not queued", int(postingStyle),
                 qUtf8Printable(notification.name));
        return;
    }
    bool scheduleAsap = false;
    bool scheduleIdle = false;
    {
        QMutexLocker lock(&m_state->mutex);
        // Both lists are searched, so an idle "a" followed by an as-soon-as-possible "a" is posted
        // once, by the earlier flush. The newcomer goes to the end of its list and does not
        // inherit the old entry's place.
        removeMatching(m_state->asap, notification, coalesceMask);
        removeMatching(m_state->idle, notification, coalesceMask);
        if (postingStyle == PostASAP) {
            m_state->asap.push_back(notification);
            // The exchange returns the old flag: the first entry gets false and schedules the
            // flush, the second gets true and relies on it.
            scheduleAsap = !std::exchange(m_state->asapScheduled, true);
        } else if (postingStyle == PostWhenIdle) {
            m_state->idle.push_back(notification);
            scheduleIdle = !std::exchange(m_state->idleScheduled, true);
        }
    }

    // The lock is released by now, so observers called here may enqueue again without a deadlock.
    if (postingStyle == PostNow) {
        m_state->center.postNotification(notification.name, notification.object, notification.userInfo);
        return;
    }
    const std::weak_ptr<State> weak = m_state;
    if (scheduleAsap) {
        MainQueue::async([weak] { flush(weak, false); });
    }
    if (scheduleIdle) {
        // The timer is started on the GUI thread, so it fires there after the events already waiting.
        MainQueue::async([weak] {
            if (QCoreApplication::instance() == nullptr) {
                flush(weak, true); // no event loop to wait for
                return;
            }
            QTimer::singleShot(0, QCoreApplication::instance(), [weak] { flush(weak, true); });
        });
    }
}

// The scheduled flush is not cancelled and may find nothing to post, so the flags stay as they
// are. Entries a flush has already taken are out of reach here.
void NotificationQueue::dequeueNotificationsMatching(const Notification& notification, unsigned coalesceMask)
{
    QMutexLocker lock(&m_state->mutex);
    removeMatching(m_state->asap, notification, coalesceMask);
    removeMatching(m_state->idle, notification, coalesceMask);
}

// Entries a flush has taken but not yet posted are no longer counted.
int NotificationQueue::pendingCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return int(m_state->asap.size() + m_state->idle.size());
}
