/*
 * Guards one PowerSaveInhibitor with a mutex and turns "power save on or off" into releasing or
 * acquiring it.
 */
#include "Groundel/MacOSXManager.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QGuiApplication>

MacOSXManager& MacOSXManager::shared()
{
    static MacOSXManager* shared = new MacOSXManager(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    return *shared;
}

MacOSXManager::MacOSXManager(const QDBusConnection& sessionBus, const QDBusConnection& systemBus)
    : m_inhibitor(sessionBus, systemBus)
{
}

void MacOSXManager::setPowersaveEnabled(bool enable, const QString& reason)
{
    // Held through the D-Bus calls too, because the inhibitor takes one thread at a time; other
    // callers wait meanwhile.
    std::lock_guard lock(m_mutex);
    if (enable) {
        m_inhibitor.release();
        return;
    }
    // The first reason stays in force until a release.
    if (m_inhibitor.isHeld()) {
        return;
    }
    QString applicationName = QGuiApplication::applicationDisplayName();
    if (applicationName.isEmpty()) {
        applicationName = QCoreApplication::applicationName();
    }
    QString error;
    // A failure is only logged. Nothing is held then, so the next call to switch off tries again.
    if (!m_inhibitor.acquire(applicationName, reason.isEmpty() ? QStringLiteral("Converting media.") : reason,
                             &error)) {
        IM_Logger::share().logError("Can't disable powersave: %s", qUtf8Printable(error));
    }
}

bool MacOSXManager::isPowersaveDisabled() const
{
    std::lock_guard lock(m_mutex);
    return m_inhibitor.isHeld();
}
