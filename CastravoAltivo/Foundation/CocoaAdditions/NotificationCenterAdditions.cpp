/*
 * Chooses a posting path by the calling thread: a direct post on the main thread, a hand-over to
 * the default centre elsewhere. The form that takes a Notification unpacks it and forwards to the
 * one with separate fields, which makes the choice.
 */
#include "Foundation/CocoaAdditions/NotificationCenterAdditions.h"

#include "Platform/MainQueue.h"

namespace NotificationCenterAdditions {

void postNotificationOnMainThread(NotificationCenter& center, const Notification& notification, bool waitUntilDone)
{
    postNotificationNameOnMainThread(center, notification.name, notification.object, notification.userInfo,
                                     waitUntilDone);
}

void postNotificationNameOnMainThread(NotificationCenter& center, const QString& name, const QVariant& object,
                                      const QVariantMap& userInfo, bool waitUntilDone)
{
    if (MainQueue::isMainThread()) {
        center.postNotification(name, object, userInfo);
        // Without this return the notification would be posted a second time through the default
        // centre.
        return;
    }
    NotificationCenter::defaultCenter().postNotificationOnMainThread(name, object, userInfo, waitUntilDone);
}

} // namespace NotificationCenterAdditions
