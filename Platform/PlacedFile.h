#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A file written under a fresh name beside its final path and put in place by one rename, so a
// reader sees the old file or the whole new one, and a crash or a full disk leaves the old file as
// it was. The fresh name is random and is created with O_CREAT|O_EXCL|O_NOFOLLOW: whatever another
// user planted at a name is never opened through, and the rename happens only while the name still
// leads to the file created here. Writes are unbuffered, so the write that meets an error (a full
// disk) reports it; `commit` syncs the file before the rename and the folder after it.
// One thread at a time.
class PlacedFile {
public:
    explicit PlacedFile(const QString& finalPath);
    ~PlacedFile(); // an open, uncommitted file is removed
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;

    // Creates the temporary file. A final file that exists lends it its permissions; else `mode`
    // (as for open(2), less the umask).
    bool open(mode_t mode = 0666);
    int fd() const { return m_fd; }
    QString finalPath() const { return m_finalPath; }
    QString temporaryPath() const { return m_temporaryPath; }

    // All of `data`, or false with the reason.
    bool write(const QByteArray& data);
    // Syncs and closes the file, renames it onto the final path and syncs the folder. On failure
    // the temporary file is removed and the final path left as it was (unless the folder's sync
    // failed: then the new file is in place but may not survive a power cut).
    bool commit();
    // Closes and removes the temporary file.
    void discard();

    // The reason of the last failure ("No space left on device") and its errno.
    QString errorString() const { return m_errorString; }
    int error() const { return m_error; }

    // The hidden, randomly named file beside `finalPath` (".<name>.<8 hex>.part"): on the same file
    // system, so the rename is one step, and unlike any other run's.
    static QString temporaryNameFor(const QString& finalPath);

    // Whether `fileName` (no folder) has the form temporaryNameFor gives.
    static bool isTemporaryName(const QString& fileName);

    // Creates a new file at exactly `path` the way `open` does: fails (EEXIST) where anything,
    // a link included, is there already. `flags` adds to O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC
    // (O_WRONLY or O_RDWR). The descriptor holds an exclusive lock (flock) on the new file until it
    // is closed, which tells a running writer's file from one a killed run left. The descriptor,
    // or -1 with errno set.
    static int createExclusive(const QString& path, int flags, mode_t mode = 0666);

    // Removes from `folder` (not from its subfolders) the temporary files that runs killed before
    // they could finish or discard them left behind: names of temporaryNameFor's form, regular
    // files of this user with one link, last written before `before`, and locked by no open
    // descriptor (no running process is writing them). Anything else is left alone: another
    // program's ".part" files, links, a recent file. The paths removed.
    static QStringList removeStaleTemporaries(const QString& folder, const QDateTime& before);

    // Puts a file made elsewhere (by another process, with createExclusive) in place by rename:
    // only a regular file of this user with one link, never a link or a file someone else made.
    // Syncs the folder afterwards. False with `error` (when given) saying why.
    static bool place(const QString& from, const QString& to, QString* error = nullptr);

    // Makes the renames done in the folder of `path` last; EINVAL (a file system without folder
    // syncs) counts as done. False with `error` (when given) saying why.
    static bool syncFolderOf(const QString& path, QString* error = nullptr);

private:
    bool fail(int code, const QString& what);

    QString m_finalPath;
    QString m_temporaryPath;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_error = 0;
    QString m_errorString;
};
