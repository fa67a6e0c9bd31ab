/*
 * Keeps a list of observers and calls those that match a posted name and object. A post copies the
 * matching entries under the mutex, then runs each callback without it, so a callback may itself
 * post, add or remove. Entries are shared pointers: one taken off the list stays alive for the
 * deliveries that still hold it. Its removed flag and its list of running threads, both guarded by
 * the mutex, let a removal stop further calls and wait for those under way.
 */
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
    // The const is cast away only to fit a void* variant. Two references compare equal when their
    // addresses do.
    return QVariant::fromValue(const_cast<void*>(pointer));
}

void NotificationCenter::addObserver(const void* owner, const QString& name, const QVariant& object, Callback callback)
{
    // Calling an empty std::function throws, so none is registered.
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
    std::vector<std::shared_ptr<Observer>> removed;
    std::erase_if(m_observers, [owner, &removed](const std::shared_ptr<Observer>& observer) {
        if (observer->owner != owner) {
            return false;
        }
        // A post that copied this entry before the erase still holds it; the flag makes that post
        // skip it.
        observer->removed = true;
        removed.push_back(observer);
        return true;
    });
    waitForDeliveries(removed);
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    std::vector<std::shared_ptr<Observer>> removed;
    std::erase_if(m_observers, [owner, &name, &removed](const std::shared_ptr<Observer>& observer) {
        if (observer->owner != owner || observer->name != name) {
            return false;
        }
        observer->removed = true;
        removed.push_back(observer);
        return true;
    });
    waitForDeliveries(removed);
}

// Calls on the caller's own thread are left out, since a removal made inside a callback would wait
// for itself forever. With `running` holding A and B, a removal on A waits until B is gone. The
// caller must hold no other lock that a running callback needs.
void NotificationCenter::waitForDeliveries(const std::vector<std::shared_ptr<Observer>>& removed)
{
    const std::thread::id self = std::this_thread::get_id();
    auto busyElsewhere = [&removed, self] {
        return std::any_of(removed.begin(), removed.end(), [self](const std::shared_ptr<Observer>& observer) {
            return std::any_of(observer->running.begin(), observer->running.end(),
                               [self](std::thread::id id) { return id != self; });
        });
    };
    while (busyElsewhere()) {
        // The wait releases the mutex, which the ending delivery needs to take its id off the
        // list.
        m_deliveryEnded.wait(&m_mutex);
    }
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
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& observer : targets) {
        {
            // The flag is written under the lock by removeObserver; re-read it for each call so an
            // observer removed by an earlier one in this delivery is skipped.
            QMutexLocker lock(&m_mutex);
            if (observer->removed) {
                continue;
            }
            observer->running.push_back(self);
        }
        // Marked as running before the call, so a removal on another thread waits for its end.
        struct Done {
            NotificationCenter* center;
            Observer* observer;
            std::thread::id self;
            // As a destructor this also runs when the callback throws, so a waiting removal is not
            // left hanging.
            ~Done()
            {
                QMutexLocker lock(&center->m_mutex);
                const auto found = std::find(observer->running.begin(), observer->running.end(), self);
                if (found != observer->running.end()) {
                    // Takes out one entry only: a callback that posts its own notification again
                    // has its thread listed twice, and the outer call still counts.
                    observer->running.erase(found);
                }
                center->m_deliveryEnded.wakeAll();
            }
        } done{this, observer.get(), self};
        observer->callback(notification);
    }
}

void NotificationCenter::postNotificationOnMainThread(const QString& name, const QVariant& object,
                                                      const QVariantMap& userInfo, bool waitUntilDone)
{
    // The arguments are captured by value, as a queued post runs after this call has returned.
    auto post = [this, name, object, userInfo] { postNotification(name, object, userInfo); };
    if (MainQueue::isMainThread()) {
        post();
    } else if (waitUntilDone) {
        MainQueue::sync(post);
    } else {
        MainQueue::async(post);
    }
}
