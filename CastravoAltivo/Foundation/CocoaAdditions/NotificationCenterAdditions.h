#pragma once

#include "Platform/NotificationCenter.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Posting to the GUI thread from anywhere: the way background work tells the interface.
//
// On the GUI thread `center` posts at once, synchronously, whatever `waitUntilDone` says. On any
// other thread `NotificationCenter::defaultCenter()` (not `center`) posts it on the GUI thread;
// with `waitUntilDone` the caller blocks until every observer has run, so it must not hold a lock
// the GUI thread may wait for. An invalid `object` and an empty `userInfo` stand for none.
namespace NotificationCenterAdditions {

void postNotificationOnMainThread(NotificationCenter& center, const Notification& notification, bool waitUntilDone);

void postNotificationNameOnMainThread(NotificationCenter& center, const QString& name, const QVariant& object,
                                      const QVariantMap& userInfo, bool waitUntilDone);

} // namespace NotificationCenterAdditions
