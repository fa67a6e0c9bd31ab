/*
 * Identifies a file by asking the system for its device and inode, and converts texts to and from
 * UTF-32.
 */
#include "Foundation/CocoaAdditions/StringFSRef.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace StringFSRef {

std::optional<FileReference> fsref(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    struct stat info {};
    // stat follows symbolic links, so a link and its target share device and inode, and a dangling
    // link gives nothing.
    if (::stat(path.toUtf8().constData(), &info) != 0) {
        return std::nullopt;
    }
    FileReference reference;
    reference.canonicalPath = QFileInfo(path).canonicalFilePath();
    reference.device = uint64_t(info.st_dev);
    reference.inode = uint64_t(info.st_ino);
    return reference;
}

std::u32string utf32String(const QString& text)
{
    return text.toStdU32String();
}

QString stringWithUtf32string(const char32_t* units)
{
    if (units == nullptr) {
        return {};
    }
    // The length -1 makes Qt read up to the zero unit, so the array must be terminated.
    return QString::fromUcs4(units, -1);
}

} // namespace StringFSRef
