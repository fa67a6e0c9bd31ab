#pragma once

#include "Platform/NotificationQueue.h"

#include <QStringList>

// Queueing a notification for the GUI thread from anywhere.
//
// On the GUI thread `queue` queues it at once. On any other thread
// `NotificationQueue::defaultQueue()` (not `queue`) queues it on the GUI thread; the caller never
// waits, not even for `PostNow` (which then posts as soon as the GUI thread takes the request).
namespace NotificationQueueAdditions {

// Coalescing on name and on sender, every mode.
void enqueueNotificationOnMainThread(NotificationQueue& queue, const Notification& notification,
                                     NotificationQueue::PostingStyle postingStyle);

void enqueueNotificationOnMainThread(NotificationQueue& queue, const Notification& notification,
                                     NotificationQueue::PostingStyle postingStyle, unsigned coalesceMask,
                                     const QStringList& modes = {});

} // namespace NotificationQueueAdditions
