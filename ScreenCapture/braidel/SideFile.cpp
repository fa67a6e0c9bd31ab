/*
 * Creates a file that did not exist before and records its device and inode numbers, so that
 * Remove can tell it from another file found later under the same name.
 */
#include "braidel/SideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

std::FILE* SideFile::Create(const std::string& preferredPath)
{
    m_path.clear();
    if (preferredPath.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path = preferredPath;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name leads to a second try; other errors, such as a missing directory, are
    // returned as they are.
    if (fd < 0 && errno == EEXIST) {
        // mkostemp creates exclusively, mode 0600, and never follows a link at its name.
        std::vector<char> pattern(preferredPath.begin(), preferredPath.end());
        const char suffix[] = ".XXXXXX";
        // sizeof counts the terminating null, which mkostemp needs and the assignment to path
        // relies on.
        pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        path = pattern.data();
    }
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    std::FILE* file = ::fstat(fd, &info) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        // Saved because unlink and close may overwrite the errno promised to the caller.
        const int error = errno;
        ::unlink(path.c_str());
        ::close(fd);
        errno = error;
        return nullptr;
    }
    m_path = path;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    return file;
}

bool SideFile::Remove()
{
    struct stat info {};
    if (m_path.empty() || ::lstat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != m_device ||
        info.st_ino != m_inode) {
        return false;
    }
    const bool removed = ::unlink(m_path.c_str()) == 0;
    // Forgotten even when unlink fails, so a second call returns false.
    m_path.clear();
    return removed;
}
