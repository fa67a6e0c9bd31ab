/*
 * Puts a notification in a queue directly on the main thread, or through a block sent to the main
 * queue from elsewhere. The short overload supplies the coalescing mask, leaves the modes empty
 * and passes on to the full one.
 */
#include "Foundation/CocoaAdditions/NotificationQueueAdditions.h"

#include "Platform/MainQueue.h"

namespace NotificationQueueAdditions {

void enqueueNotificationOnMainThread(NotificationQueue& queue, const Notification& notification,
                                     NotificationQueue::PostingStyle postingStyle)
{
    enqueueNotificationOnMainThread(queue, notification, postingStyle,
                                    NotificationQueue::CoalescingOnName | NotificationQueue::CoalescingOnSender);
}

void enqueueNotificationOnMainThread(NotificationQueue& queue, const Notification& notification,
                                     NotificationQueue::PostingStyle postingStyle, unsigned coalesceMask,
                                     const QStringList& modes)
{
    if (MainQueue::isMainThread()) {
        queue.enqueueNotification(notification, postingStyle, coalesceMask, modes);
        return;
    }
    // The block holds its own copies, so the caller's notification and modes may be gone when it
    // runs. `queue` is not captured, so its lifetime does not matter here.
    MainQueue::async([notification, postingStyle, coalesceMask, modes] {
        NotificationQueue::defaultQueue().enqueueNotification(notification, postingStyle, coalesceMask, modes);
    });
}

} // namespace NotificationQueueAdditions
