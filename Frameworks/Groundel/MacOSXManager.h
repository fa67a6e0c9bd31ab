#pragma once

#include "Groundel/PowerSaveInhibitor.h"

#include <QDBusConnection>
#include <QString>

#include <mutex>

// The process-wide power-save switch: while it is off, the computer stays awake (the conversion
// queue, the after-tasks count-down, playback). One inhibitor for the whole process, so callers
// may switch it as often as they like. Any thread; the D-Bus calls block for a moment.
class MacOSXManager {
public:
    // On the session and system buses; made on first use, never destroyed (the buses drop the
    // inhibitor when the process ends).
    static MacOSXManager& shared();
    // false keeps the computer awake, true gives the inhibitor back; repeats are harmless.
    static void enabledPowersave(bool enable) { shared().setPowersaveEnabled(enable); }

    MacOSXManager(const QDBusConnection& sessionBus, const QDBusConnection& systemBus);
    MacOSXManager(const MacOSXManager&) = delete;
    MacOSXManager& operator=(const MacOSXManager&) = delete;

    // The reason is what the desktop shows while the switch is off ("Converting media." by default).
    void setPowersaveEnabled(bool enable, const QString& reason = QString());
    bool isPowersaveDisabled() const;

private:
    mutable std::mutex m_mutex;
    PowerSaveInhibitor m_inhibitor;
};
