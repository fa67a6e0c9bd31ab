#pragma once

#include <QProcess>

class PrivateSessionBus;

// A desktop keyring for one test: gnome-keyring-daemon with only its Secret Service, its login
// keyring made unlocked with an empty password, on a private bus, so nothing of the user's is
// touched. Stopped when the object goes.
class TestKeyring {
public:
    explicit TestKeyring(const PrivateSessionBus& bus);
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    // Whether the Secret Service answers on the process's session bus (the bus must have been
    // made the session bus first).
    bool isRunning() const { return m_running; }

private:
    QProcess m_daemon;
    bool m_running = false;
};
