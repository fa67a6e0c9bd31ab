/*
 * Builds a replacement for a file in the same folder and swaps it in by renaming. The calls go in
 * order: begin opens the temporary file, copyOriginal fills it, the caller edits it through fd(),
 * and commit puts it in place. The descriptor, the temporary path and the committed flag together
 * tell abandon what is left to close or delete, so a failed step needs no cleanup of its own.
 */
#include "Tagwell/TagwellSafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Returns false in every case, so a failing step can report and return in one statement. `error`
// may be null.
bool fail(QString* error, const QString& sentence)
{
    if (error) {
        *error = sentence;
    }
    return false;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A write may take only part of the data, so the loop resumes at `done`. On failure errno holds
// the reason; a write of zero bytes sets none, so EIO is supplied and the loop ends instead of
// spinning.
bool writeAll(int fd, const char* data, ssize_t size)
{
    for (ssize_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

TagwellSafeWrite::~TagwellSafeWrite()
{
    abandon();
}

// Can be called in any state and repeatedly, since each step clears what it has dealt with. After
// a commit the temporary name is no longer this object's file, so it is not unlinked.
void TagwellSafeWrite::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_committed && !m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
    }
    m_temporary.clear();
}

bool TagwellSafeWrite::begin(const QString& path, int64_t extraBytes, QString* error)
{
    // Must run before the flag is reset. After an earlier commit, the reverse order would make
    // abandon unlink a name that was already renamed away.
    abandon();
    m_committed = false;
    const QFileInfo info(path);
    m_target = info.canonicalFilePath();
    if (m_target.isEmpty() || !QFileInfo(m_target).isFile()) {
        return fail(error, QStringLiteral("%1 is not a file").arg(path));
    }
    const QFileInfo target(m_target);
    const QStorageInfo storage(target.absolutePath());
    // A 10 MB file with 1 MB extra needs 11 MB free. When the volume cannot be queried the check
    // is skipped and a full disk shows up as a write error.
    if (storage.isValid() && storage.bytesAvailable() < target.size() + extraBytes) {
        return fail(error, QStringLiteral("Not enough free space beside %1 for a copy of it").arg(m_target));
    }
    // Only a name collision is retried, with a new random name; another error ends the loop at
    // once. The file sits beside the target because a rename cannot cross file systems.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString candidate = target.absoluteDir().filePath(
            QStringLiteral(".%1.%2.tagwell")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        m_fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      S_IRUSR | S_IWUSR);
        if (m_fd >= 0) {
            m_temporary = candidate;
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return fail(error, QStringLiteral("Cannot create a temporary file beside %1: %2").arg(m_target, systemError(errno)));
}

// Writes from the descriptor's current position, so it belongs directly after begin and only once.
// It leaves the position at the end of the copy.
bool TagwellSafeWrite::copyOriginal(QString* error)
{
    const int in = ::open(QFile::encodeName(m_target).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(m_target, systemError(errno)));
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    // Keeps the error number, since closing `in` may overwrite errno before the message is built.
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;
            code = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!writeAll(m_fd, buffer.data(), n)) {
            ok = false;
            code = errno;
            break;
        }
    }
    ::close(in);
    if (!ok) {
        return fail(error, QStringLiteral("Cannot copy %1: %2").arg(m_target, systemError(code)));
    }
    return true;
}

bool TagwellSafeWrite::commit(QString* error)
{
    if (m_fd < 0) {
        return fail(error, QStringLiteral("Nothing to put in place of %1").arg(m_target));
    }
    struct stat original {};
    if (::stat(QFile::encodeName(m_target).constData(), &original) != 0) {
        return fail(error, QStringLiteral("Cannot read the attributes of %1: %2").arg(m_target, systemError(errno)));
    }
    // Ownership can only be kept by a privileged process; the permissions always are.
    if (::fchown(m_fd, original.st_uid, original.st_gid) != 0 && errno != EPERM) {
        return fail(error, QStringLiteral("Cannot keep the owner of %1: %2").arg(m_target, systemError(errno)));
    }
    // The mode is set after the owner because changing the owner can clear the set-ID bits. The
    // mask drops the file type: 0100644 becomes 0644. Flushing before the rename keeps a crash
    // from leaving the name on unwritten data.
    if (::fchmod(m_fd, original.st_mode & 07777) != 0 || ::fsync(m_fd) != 0) {
        return fail(error, QStringLiteral("Cannot finish the copy of %1: %2").arg(m_target, systemError(errno)));
    }
    const int fd = m_fd;
    // Cleared before closing, so abandon cannot close the same number again, even if this close
    // fails.
    m_fd = -1;
    if (::close(fd) != 0) {
        return fail(error, QStringLiteral("Cannot finish the copy of %1: %2").arg(m_target, systemError(errno)));
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        return fail(error, QStringLiteral("Cannot replace %1: %2").arg(m_target, systemError(errno)));
    }
    m_committed = true;
    // Flushes the folder so the rename itself lasts through a crash. A failure here is ignored, as
    // the file is already replaced.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
