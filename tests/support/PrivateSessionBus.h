#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private D-Bus message bus for one test: a dbus-daemon (Debian's dbus package) run with a
// session-type configuration of its own that activates no services (only those of
// `serviceFolder`, a folder of the test's own ".service" files, when given), so a call to a name
// nobody owns fails at once and nothing real (file managers, logind) is ever reached. Tests
// register small fake services on it. Stopped when the object goes.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const QString& serviceFolder = QString());
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when the daemon did not start; `error()` says why.
    bool isRunning() const { return !m_address.isEmpty(); }
    QString error() const { return m_error; }
    QString address() const { return m_address; }

    // A new connection to the bus, disconnected when the bus object goes.
    QDBusConnection connect(const QString& name);
    // Points DBUS_SESSION_BUS_ADDRESS at this bus, so QDBusConnection::sessionBus() uses it. Call
    // before anything in the process has used the session bus.
    void makeSessionBus() const;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};
