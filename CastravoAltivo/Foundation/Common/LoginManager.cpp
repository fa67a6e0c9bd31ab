/*
 * Asks the system's login service over D-Bus to suspend or power off the machine. Both requests
 * share one path: check the bus, check the service, send the call, then watch for the answer. The
 * returned status covers only the sending; a refusal by the service arrives later and is only
 * logged.
 */
#include "Foundation/Common/LoginManager.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcLogin, "castravo.login1")

LoginManager::LoginManager(QDBusConnection bus) : m_bus(std::move(bus)) {}

int32_t LoginManager::suspend() const
{
    return callManager(QStringLiteral("Suspend"));
}

int32_t LoginManager::powerOff() const
{
    return callManager(QStringLiteral("PowerOff"));
}

int32_t LoginManager::callManager(const QString& method) const
{
    if (!m_bus.isConnected()) {
        qCWarning(lcLogin) << method << "not sent: no connection to the bus:" << m_bus.lastError().message();
        return StatusNoBus;
    }
    // A failed query yields false or an empty list here, so it ends as StatusNoService too.
    QDBusConnectionInterface* busInterface = m_bus.interface();
    // logind is often started by the bus on the first call: a name the bus can activate counts.
    if (!busInterface || (!busInterface->isServiceRegistered(kService).value() &&
                          !busInterface->activatableServiceNames().value().contains(kService))) {
        qCWarning(lcLogin) << method << "not sent:" << kService << "is not on the bus";
        return StatusNoService;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    // Interactive: when the policy asks for a password, the desktop may ask the user for it.
    call << true;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    // Only an error known right after sending can reach the caller; waiting for the reply could
    // block for as long as a password prompt stays open.
    if (pending.isFinished() && pending.isError()) {
        qCWarning(lcLogin) << method << "could not be sent:" << pending.error().message();
        return StatusSendFailed;
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* watcher = new QDBusPendingCallWatcher(pending);
        // The watcher needs a running event loop to report, which the calling thread may not have,
        // so it lives in the application's thread. Without an application object no watcher is
        // made and a refusal goes unlogged.
        watcher->moveToThread(app->thread());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [method](QDBusPendingCallWatcher* self) {
            const QDBusPendingReply<> reply = *self;
            if (reply.isError()) {
                qCWarning(lcLogin) << method << "was refused:" << reply.error().name() << reply.error().message();
            }
            // The watcher has no parent and must free itself, deferred because its own signal is
            // still being delivered.
            self->deleteLater();
        });
    }
    qCInfo(lcLogin) << method << "requested";
    return StatusSent;
}
