/*
 * Reads file times with statx and sets the modification time with utimensat, converting between
 * seconds with nanoseconds and the milliseconds of QDateTime. Both getters go through examine, and
 * neither system call follows a final link, so a date is written to the same item it is read from.
 */
#include "Foundation/CocoaAdditions/FileManagerDate.h"

#include "Basterra/IM_Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime fromTimestamp(const struct statx_timestamp& stamp)
{
    // Holds before 1970 as well, as the nanoseconds count upwards: -1 s and 750000000 ns give -250
    // ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000);
}

bool examine(const QString& path, unsigned int mask, struct statx* info)
{
    if (path.isEmpty()) {
        return false;
    }
    return ::statx(AT_FDCWD, path.toUtf8().constData(), AT_SYMLINK_NOFOLLOW, mask, info) == 0;
}

} // namespace

namespace FileManagerDate {

QDateTime fileCreationDateAtPath(const QString& path)
{
    struct statx info {};
    // statx can succeed without knowing the birth time; stx_mask tells which fields it filled.
    // Without this test the zeroed field would read as 1970.
    if (!examine(path, STATX_BTIME, &info) || (info.stx_mask & STATX_BTIME) == 0) {
        return {};
    }
    return fromTimestamp(info.stx_btime);
}

QDateTime fileModificationDateAtPath(const QString& path)
{
    struct statx info {};
    if (!examine(path, STATX_MTIME, &info) || (info.stx_mask & STATX_MTIME) == 0) {
        return {};
    }
    return fromTimestamp(info.stx_mtime);
}

bool setFileCreationDate(const QDateTime& date, const QString& path)
{
    if (date.isValid()) {
        IM_Logger::share().logError("cannot set the creation date of %s: Linux file systems do not allow it",
                                    qUtf8Printable(path));
    }
    return false;
}

bool setFileModificationDate(const QDateTime& date, const QString& path)
{
    if (!date.isValid() || path.isEmpty()) {
        return false;
    }
    const qint64 ms = date.toMSecsSinceEpoch();
    struct timespec times[2]{};
    // Left at zero, this entry would set the access time to 1970.
    times[0].tv_nsec = UTIME_OMIT;
    // Division truncates towards zero: -250 ms gives 0 s and -250000000 ns, which the step below
    // turns into -1 s and 750000000 ns.
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000;
    if (times[1].tv_nsec < 0) {
        // Before 1970: keep the nanoseconds positive.
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    if (::utimensat(AT_FDCWD, path.toUtf8().constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        // Saved first, since the calls made for logging may change errno.
        const int code = errno;
        IM_Logger::share().logError("cannot set the modification date of %s: %s", qUtf8Printable(path),
                                    std::strerror(code));
        return false;
    }
    return true;
}

} // namespace FileManagerDate
