#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

// One posted notification. `object` is whatever the poster hands over: a sender identity
// (`NotificationCenter::objectRef(this)`) or data such as a list of items.
struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Named notifications between modules. Thread-safe: observers may be added, removed and
// notifications posted from any thread. `postNotification` delivers synchronously on the calling
// thread in registration order; an observer may remove itself or others while being called, and
// a removed observer is not called again, not even later in the same delivery. Removing an
// observer returns only once no delivery to it is running on another thread, so its owner may be
// destroyed right after (a delivery on the removing thread itself, that is a removal from inside
// the callback, is not waited for).
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `owner` identifies the observer for removal and is never dereferenced. An invalid `object`
    // observes every object; otherwise only posts whose object equals it are delivered.
    void addObserver(const void* owner, const QString& name, const QVariant& object, Callback callback);
    void addObserver(const void* owner, const QString& name, Callback callback);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name);

    void postNotification(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    // Delivers on the GUI thread: at once when called there, else queued; with `waitUntilDone`
    // the caller blocks until every observer has run.
    void postNotificationOnMainThread(const QString& name, const QVariant& object = {},
                                      const QVariantMap& userInfo = {}, bool waitUntilDone = false);

    // A notification object that stands for a pointer's identity.
    static QVariant objectRef(const void* pointer);

private:
    struct Observer {
        const void* owner = nullptr;
        QString name;
        QVariant object;
        Callback callback;
        bool removed = false;
        std::vector<std::thread::id> running; // threads inside the callback now
    };

    // With the lock held: waits until none of `removed` runs on another thread than this one.
    void waitForDeliveries(const std::vector<std::shared_ptr<Observer>>& removed);

    QMutex m_mutex;
    QWaitCondition m_deliveryEnded;
    std::vector<std::shared_ptr<Observer>> m_observers;
};
