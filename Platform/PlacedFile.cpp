/*
 * Writes a temporary file beside its target and renames it over the target when complete. Opening
 * notes the device and inode of the new file; committing and discarding compare them with what the
 * name leads to before they touch it. An open descriptor marks a temporary in hand, so discard,
 * which the destructor and each new open call, does nothing after a commit. The static helpers let
 * another process's file be placed and clear leftovers, told from files in use by their lock.
 */
#include "Platform/PlacedFile.h"

#include "Platform/FileNameLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// Made absolute at once, so a later change of the working directory does not move the target.
PlacedFile::PlacedFile(const QString& finalPath) : m_finalPath(QFileInfo(finalPath).absoluteFilePath()) {}

PlacedFile::~PlacedFile()
{
    discard();
}

QString PlacedFile::temporaryNameFor(const QString& finalPath)
{
    const QFileInfo final(finalPath);
    // The name may already be as long as a file name can be: it is cut to leave room for the rest.
    constexpr qsizetype kAddedBytes = qsizetype(sizeof(".") + sizeof(".01234567.part")) - 2;
    // The added bytes come to 15: sizeof counts the closing zero of both literals, so 2 + 15 - 2.
    // The random number is padded to eight lowercase hex digits (31 gives 0000001f), the form
    // isTemporaryName looks for.
    return final.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                            .arg(FileNameLimit::fittedTitle(final.fileName(), QString(), kAddedBytes))
                                            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
}

// ".a.txt.0000001f.part" passes; ".a.part" or uppercase digits do not.
bool PlacedFile::isTemporaryName(const QString& fileName)
{
    static const QRegularExpression form(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.part$"));
    return form.match(fileName).hasMatch();
}

int PlacedFile::createExclusive(const QString& path, int flags, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // Nobody else has the new file open, so this cannot block; a file system without locks
        // only loses the tell-tale, the file is still made.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    return fd;
}

QStringList PlacedFile::removeStaleTemporaries(const QString& folder, const QDateTime& before)
{
    QStringList removed;
    // Hidden has to be asked for, as the names begin with a dot. The wildcard is a first sieve;
    // isTemporaryName decides on the form.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    // Compared in whole seconds, so a file written in the same second as `before` is kept.
    const qint64 beforeSeconds = before.toSecsSinceEpoch();
    for (const QString& name : names) {
        if (!isTemporaryName(name)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        // Without O_NONBLOCK, a FIFO under such a name would block the open until a writer came.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue; // a link, or gone
        }
        struct stat info = {};
        // The checks read the open descriptor, so they all concern one file whatever happens to
        // the name. The lock is tried without waiting and fails while a writer holds the one from
        // createExclusive, which spares a running process's file however old it is.
        const bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                           info.st_nlink == 1 && info.st_mtim.tv_sec < beforeSeconds &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        struct stat now = {};
        // Removed only while the name still leads to the file looked at.
        if (stale && ::lstat(path.constData(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino &&
            ::unlink(path.constData()) == 0) {
            removed << QFile::decodeName(path);
        }
        ::close(fd);
    }
    return removed;
}

// Returns false so that callers can end with it. Callers that clean up first save errno, since
// close and unlink may change it.
bool PlacedFile::fail(int code, const QString& what)
{
    m_error = code;
    m_errorString = what.isEmpty() ? errnoText(code) : QStringLiteral("%1: %2").arg(what, errnoText(code));
    return false;
}

bool PlacedFile::open(mode_t mode)
{
    discard();
    struct stat existing = {};
    // stat follows a link, so a link to a regular file lends that file's mode, though the rename
    // later replaces the link itself.
    const bool replacing = ::stat(QFile::encodeName(m_finalPath).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = temporaryNameFor(m_finalPath);
        // When replacing, 0600 keeps other users out until the old mode is set below. Passing that
        // mode here would lose bits to the umask: 0664 under 022 would become 0644.
        const int fd = createExclusive(candidate, O_WRONLY, replacing ? mode_t(0600) : mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue; // taken, by chance or on purpose: another name
            }
            return fail(errno, QStringLiteral("%1 cannot be created").arg(candidate));
        }
        struct stat created = {};
        if (::fstat(fd, &created) != 0 || (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0)) {
            const int code = errno;
            ::close(fd);
            ::unlink(QFile::encodeName(candidate).constData());
            return fail(code, QStringLiteral("%1 cannot be prepared").arg(candidate));
        }
        m_fd = fd;
        m_device = created.st_dev;
        m_inode = created.st_ino;
        m_temporaryPath = candidate;
        m_error = 0;
        m_errorString.clear();
        return true;
    }
    return fail(EEXIST, QStringLiteral("no free temporary name beside %1").arg(m_finalPath));
}

// After a false, part of the data may be in the file, and commit does not look for that: the
// caller must discard instead.
bool PlacedFile::write(const QByteArray& data)
{
    if (m_fd < 0) {
        return fail(EBADF, QStringLiteral("%1 is not open").arg(m_finalPath));
    }
    qsizetype done = 0;
    while (done < data.size()) {
        // One call may take only a part: if 4 of 10 bytes go, `done` is 4 and the next call gets
        // the other 6.
        const ssize_t n = ::write(m_fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 sets no errno, so EIO is reported; going on could loop forever.
        if (n <= 0) {
            return fail(n < 0 ? errno : EIO, QStringLiteral("%1 cannot be written").arg(m_temporaryPath));
        }
        done += n;
    }
    return true;
}

bool PlacedFile::commit()
{
    if (m_fd < 0) {
        return fail(EBADF, QStringLiteral("%1 is not open").arg(m_finalPath));
    }
    // A full disk can show only here (delayed allocation, network file systems).
    if (::fsync(m_fd) != 0) {
        const int code = errno;
        discard();
        return fail(code, QStringLiteral("%1 cannot be written").arg(m_finalPath));
    }
    // Only the file created here goes in place: if the name now leads elsewhere, someone swapped it.
    struct stat now = {};
    const QByteArray temporary = QFile::encodeName(m_temporaryPath);
    // lstat looks at the name itself, so a link put there is noticed. The descriptor is still
    // open, so the inode number cannot have passed to another file.
    if (::lstat(temporary.constData(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != m_device ||
        now.st_ino != m_inode) {
        ::close(m_fd);
        m_fd = -1;
        m_temporaryPath.clear(); // not ours any more: left alone
        return fail(EPERM, QStringLiteral("the temporary file of %1 was replaced").arg(m_finalPath));
    }
    if (::close(m_fd) != 0) {
        const int code = errno;
        // Cleared although close failed: the number may soon belong to another file, which a
        // second close would hit.
        m_fd = -1;
        ::unlink(temporary.constData());
        m_temporaryPath.clear();
        return fail(code, QStringLiteral("%1 cannot be written").arg(m_finalPath));
    }
    m_fd = -1;
    if (::rename(temporary.constData(), QFile::encodeName(m_finalPath).constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        m_temporaryPath.clear();
        return fail(code, QStringLiteral("%1 cannot be put in place").arg(m_finalPath));
    }
    m_temporaryPath.clear();
    QString folderError;
    if (!syncFolderOf(m_finalPath, &folderError)) {
        // The new file is already in place, so nothing is undone. syncFolderOf hands back only
        // text, hence the general EIO.
        m_error = EIO;
        m_errorString = folderError;
        return false;
    }
    return true;
}

// Leaves the error code and text alone, so the reason of a failure can still be read afterwards.
void PlacedFile::discard()
{
    if (m_fd < 0) {
        return;
    }
    ::close(m_fd);
    m_fd = -1;
    // Removed only while the name still leads to our file.
    struct stat now = {};
    const QByteArray temporary = QFile::encodeName(m_temporaryPath);
    if (::lstat(temporary.constData(), &now) == 0 && now.st_dev == m_device && now.st_ino == m_inode) {
        ::unlink(temporary.constData());
    }
    m_temporaryPath.clear();
}

bool PlacedFile::syncFolderOf(const QString& path, QString* error)
{
    // Without it a power cut can bring back the entry a rename replaced.
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int code = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0 && errno != EINVAL) {
            code = errno;
        }
        ::close(fd);
    }
    if (code != 0 && error) {
        *error = QStringLiteral("the folder %1 cannot be synced: %2").arg(folder, errnoText(code));
    }
    return code == 0;
}

bool PlacedFile::place(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    struct stat info = {};
    // lstat does not follow links, so a link to an acceptable file is refused too.
    if (::lstat(source.constData(), &info) != 0) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(from, errnoText(errno));
        }
        return false;
    }
    // With a second link, the placed file could still be reached and changed under another name. A
    // refused file stays where it is.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) {
        if (error) {
            *error = QStringLiteral("%1 is not the file this user wrote").arg(from);
        }
        return false;
    }
    // rename cannot cross file systems, so `from` must lie on the one that holds `to`.
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0) {
        if (error) {
            *error = QStringLiteral("%1 cannot be put in place: %2").arg(to, errnoText(errno));
        }
        return false;
    }
    // A false from here comes after the rename, so `to` is already the new file.
    return syncFolderOf(to, error);
}
