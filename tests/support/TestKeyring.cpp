/*
 * Starts the daemon on the given bus, feeds it the password and waits until its service name is
 * registered. The constructor needs a running application object, because the wait turns the event
 * loop.
 */
#include "support/TestKeyring.h"

#include "support/PrivateSessionBus.h"
#include "support/TestWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcessEnvironment>

TestKeyring::TestKeyring(const PrivateSessionBus& bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    m_daemon.setProcessEnvironment(environment);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                            QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(10000)) {
        return;
    }
    m_daemon.write("\n");
    // Closing the channel marks the end of the password input.
    m_daemon.closeWriteChannel();
    // A started process has not yet claimed its bus name, hence the polling.
    m_running = TestWait::until([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets"));
    });
}

TestKeyring::~TestKeyring()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}
