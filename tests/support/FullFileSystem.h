#pragma once

#include <QString>

// A small file system of its own (a tmpfs mounted on a temporary folder) that a test fills to the
// last byte, so writes into it fail with "no space left" as on a full disk. Mounting needs root,
// as CI runs; elsewhere `isMounted` is false and `reason` says why, for the test to skip.
class FullFileSystem {
public:
    FullFileSystem();
    ~FullFileSystem(); // unmounts and removes the folder
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_path; }

    // Writes a filler file until the file system is full; false when it never reported full.
    bool fill();

private:
    QString m_path;
    QString m_reason;
    bool m_mounted = false;
};
