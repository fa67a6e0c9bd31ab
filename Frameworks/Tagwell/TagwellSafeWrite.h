#pragma once

#include <QString>

#include <cstdint>

// A file is never changed in place: its bytes are copied to a hidden, randomly named file beside
// it (created with O_EXCL | O_NOFOLLOW, so nothing planted there is followed or reused), the
// change is made in the copy, and the copy is flushed and renamed over the original with the
// original's permissions. Until `commit` succeeds the original stays byte for byte; a write that
// is abandoned (any failure, or the object going away) removes the copy.
class TagwellSafeWrite {
public:
    TagwellSafeWrite() = default;
    ~TagwellSafeWrite();
    TagwellSafeWrite(const TagwellSafeWrite&) = delete;
    TagwellSafeWrite& operator=(const TagwellSafeWrite&) = delete;

    // Resolves `path` (a symbolic link is written at its target), checks that its folder has room
    // for a copy plus `extraBytes`, and creates the empty temporary file.
    bool begin(const QString& path, int64_t extraBytes, QString* error);
    // Copies the original's bytes into the temporary file.
    bool copyOriginal(QString* error);
    // Flushes the temporary file, gives it the original's permissions and renames it over the
    // original.
    bool commit(QString* error);

    // The temporary file, open for reading and writing; -1 before `begin`.
    int fd() const { return m_fd; }
    QString targetPath() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }

private:
    void abandon();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};
