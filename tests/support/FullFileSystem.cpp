/*
 * Mounts a 256 KiB tmpfs on a fresh temporary folder and can fill it up. The constructor stops at
 * the first step that fails and keeps the reason; the destructor undoes the steps that succeeded,
 * going by m_mounted and m_path.
 */
#include "FullFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

FullFileSystem::FullFileSystem()
{
    // mkdtemp writes the final name over the X's, so it needs a buffer it can change.
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/castravo-full-XXXXXX"));
    if (!::mkdtemp(folder.data())) {
        m_reason = QStringLiteral("no temporary folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Set before the mount is tried, so the folder is removed even when mounting fails.
    m_path = QFile::decodeName(folder);
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("mounting a small file system needs root");
        return;
    }
    if (::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
        m_reason = QStringLiteral("a tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullFileSystem::~FullFileSystem()
{
    // Unmounted first, because rmdir cannot remove a mount point. MNT_DETACH works even with files
    // still open.
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    if (!m_path.isEmpty()) {
        ::rmdir(QFile::encodeName(m_path).constData());
    }
}

bool FullFileSystem::fill()
{
    const int fd = ::open(QFile::encodeName(m_path + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // Whole pages first, then single bytes into the last partial page.
    static const char block[4096] = {};
    bool full = false;
    for (size_t chunk : {sizeof block, size_t(1)}) {
        for (;;) {
            if (::write(fd, block, chunk) < 0) {
                // The single-byte pass sets this last, so its error decides the result.
                full = errno == ENOSPC;
                break;
            }
        }
    }
    ::close(fd);
    return full;
}
