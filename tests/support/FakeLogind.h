#pragma once

#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QObject>
#include <QStringList>

// logind's manager for a private bus: the inhibitor call hands out the read end of a pipe whose
// write end it keeps, so it can tell when the caller gave the lock back, and the two power calls
// are only recorded. Register it on a connection of its own, on a thread that is not the one making
// the blocking calls. Thread-safe.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override;
    // "<what> <mode>" for each inhibitor, "Suspend" and "PowerOff" for the power calls, in order.
    QStringList calls() const;
    // Whether the caller still holds its end of the last lock.
    bool lockHeld() const;

public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                                 const QString& mode);
    Q_SCRIPTABLE void Suspend(bool interactive);
    Q_SCRIPTABLE void PowerOff(bool interactive);

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    int m_writeEnd = -1;
};
