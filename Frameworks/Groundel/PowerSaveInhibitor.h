#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <cstdint>

// Keeps the computer awake while it is held: the session's screensaver inhibitor
// (org.freedesktop.ScreenSaver Inhibit / UnInhibit) and a "sleep:idle" inhibitor lock of logind
// (org.freedesktop.login1 Inhibit, held as long as its descriptor is open), each where its
// service answers. Released on release() and on destruction. Calls block the calling thread for at most
// kCallTimeoutMs each. One thread at a time.
class PowerSaveInhibitor {
public:
    static constexpr int kCallTimeoutMs = 2000;

    PowerSaveInhibitor(const QDBusConnection& sessionBus, const QDBusConnection& systemBus);
    ~PowerSaveInhibitor();
    PowerSaveInhibitor(const PowerSaveInhibitor&) = delete;
    PowerSaveInhibitor& operator=(const PowerSaveInhibitor&) = delete;

    // Takes an inhibitor unless one is held. False with a sentence in `error` when neither
    // service grants one.
    bool acquire(const QString& applicationName, const QString& reason, QString* error = nullptr);
    // Gives the held inhibitor back; nothing when none is held.
    void release();

    bool isHeld() const { return m_screenSaverHeld || m_logindLock.isValid(); }
    // The screensaver's cookie while it holds the inhibitor, else 0.
    uint32_t cookie() const { return m_screenSaverHeld ? m_cookie : 0; }

private:
    bool acquireScreenSaver(const QString& applicationName, const QString& reason, QString* error);
    bool acquireLogind(const QString& applicationName, const QString& reason, QString* error);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    bool m_screenSaverHeld = false;
    uint32_t m_cookie = 0;
    QDBusUnixFileDescriptor m_logindLock;
};
