#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdint>

// Sleep and power off through logind (org.freedesktop.login1.Manager on the system bus). The
// request is sent without waiting for the answer, as the machine may be going down; a refusal
// that comes back later (no permission) is logged. Callable from any thread.
class LoginManager {
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.login1");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

    enum Status : int32_t {
        StatusSent = 0,
        // No connection to the bus.
        StatusNoBus = -1,
        // logind is neither running on the bus nor one the bus can start.
        StatusNoService = -2,
        // The message could not be queued.
        StatusSendFailed = -3,
    };

    explicit LoginManager(QDBusConnection bus = QDBusConnection::systemBus());

    int32_t suspend() const;
    int32_t powerOff() const;

private:
    int32_t callManager(const QString& method) const;

    QDBusConnection m_bus;
};
