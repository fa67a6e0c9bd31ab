#pragma once

#include "support/FolderDevice.h"

#include "Platform/NotificationCenter.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>

// Every post of one notification, from any thread.
class NotificationLog {
public:
    explicit NotificationLog(const QString& name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& note) {
            std::lock_guard lock(m_mutex);
            m_objects.append(note.object);
        });
    }
    ~NotificationLog() { NotificationCenter::defaultCenter().removeObserver(this); }
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    int count() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_objects.size());
    }
    QVariant last() const
    {
        std::lock_guard lock(m_mutex);
        return m_objects.isEmpty() ? QVariant() : m_objects.last();
    }

private:
    mutable std::mutex m_mutex;
    QList<QVariant> m_objects;
};

// Usage events as "action/label", from any thread.
class CollectLog {
public:
    void add(const QString& action, const QString& label)
    {
        std::lock_guard lock(m_mutex);
        m_events << action + QLatin1Char('/') + label;
    }
    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    int count(const QString& event) const { return int(events().count(event)); }

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// Lets the workers end and runs what they queued to the GUI thread: a report left in the queue
// would otherwise end (with the rows it holds) in the application's own clean-up.
inline void flushQueuedWork()
{
    TestWait::until([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 20000);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
