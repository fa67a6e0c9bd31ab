#include "Drayfen/FinishedFile.h"

#include "Drayfen/DrayfenPaths.h"

#include "Questrel/FFmpegHandles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace FinishedFile {

QString mediaRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return QStringLiteral("The download ended without a file.");
    }
    if (info.size() < kMinimumMediaBytes) {
        return QStringLiteral("The downloaded file is only %1 bytes: the site sent no video. Try again later.")
            .arg(info.size());
    }
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return QStringLiteral("The downloaded file is not a video or audio file that can be opened.");
    }
    QuestrelFF::FormatContext context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0 || context->nb_streams == 0) {
        return QStringLiteral("The downloaded file holds no video or audio stream.");
    }
    return QString();
}

Placed moveToFreeName(const QString& source, const QString& folder, const QString& name, const QString& extension)
{
    const QByteArray from = QFile::encodeName(source);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = DrayfenPaths::freeFileName(folder, name, extension);
        const QByteArray to = QFile::encodeName(target);
        // A hard link fails when the name is taken, so nothing is ever replaced.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return {target, QString()};
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) {
            // A file system without hard links (or another one): rename into the free name.
            if (!QFileInfo::exists(target) && ::rename(from.constData(), to.constData()) == 0) {
                return {target, QString()};
            }
            if (errno == EXDEV && QFile::copy(source, target)) {
                QFile::remove(source);
                return {target, QString()};
            }
        }
        return {QString(), QStringLiteral("The finished file cannot be moved to %1: %2.")
                               .arg(folder, QString::fromLocal8Bit(strerror(errno)))};
    }
    return {QString(), QStringLiteral("No free file name was found in %1.").arg(folder)};
}

} // namespace FinishedFile
