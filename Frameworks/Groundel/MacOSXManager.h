#pragma once

#include <QString>

// Version tests of the running system. Every release the application asks about predates the
// systems this build runs on, so every test passes.
class MacOSXManager {
public:
    // True when the running system is at least `version` ("10.12.0").
    static bool isOsGreaterthanOrEqual(const QString& version);
};
