#include "Platform/NotificationCenter.h"

#include "Platform/MainQueue.h"

#include <QMutexLocker>

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers held by other statics remove themselves at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

QVariant NotificationCenter::objectRef(const void* pointer)
{
    return QVariant::fromValue(const_cast<void*>(pointer));
}

void NotificationCenter::addObserver(const void* owner, const QString& name, const QVariant& object, Callback callback)
{
    if (!callback) {
        return;
    }
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->name = name;
    observer->object = object;
    observer->callback = std::move(callback);
    QMutexLocker lock(&m_mutex);
    m_observers.push_back(std::move(observer));
}

void NotificationCenter::addObserver(const void* owner, const QString& name, Callback callback)
{
    addObserver(owner, name, QVariant(), std::move(callback));
}

void NotificationCenter::removeObserver(const void* owner)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_observers, [owner](const std::shared_ptr<Observer>& observer) {
        if (observer->owner != owner) {
            return false;
        }
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_observers, [owner, &name](const std::shared_ptr<Observer>& observer) {
        if (observer->owner != owner || observer->name != name) {
            return false;
        }
        observer->removed = true;
        return true;
    });
}

void NotificationCenter::postNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    std::vector<std::shared_ptr<Observer>> targets;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& observer : m_observers) {
            if (observer->name == name && (!observer->object.isValid() || observer->object == object)) {
                targets.push_back(observer);
            }
        }
    }

    const Notification notification{name, object, userInfo};
    for (const auto& observer : targets) {
        {
            // The flag is written under the lock by removeObserver; re-read it for each call so an
            // observer removed by an earlier one in this delivery is skipped.
            QMutexLocker lock(&m_mutex);
            if (observer->removed) {
                continue;
            }
        }
        observer->callback(notification);
    }
}

void NotificationCenter::postNotificationOnMainThread(const QString& name, const QVariant& object,
                                                      const QVariantMap& userInfo, bool waitUntilDone)
{
    auto post = [this, name, object, userInfo] { postNotification(name, object, userInfo); };
    if (MainQueue::isMainThread()) {
        post();
    } else if (waitUntilDone) {
        MainQueue::sync(post);
    } else {
        MainQueue::async(post);
    }
}
