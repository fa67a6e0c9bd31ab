/*
 * Takes a finished download from the task's hidden folder to its final place. The file is first
 * probed with libavformat, and only media goes on to be moved under a free name. Subtitles then
 * follow under the name the file really got, and the thumbnail and site icon are fetched last.
 * Only the check and the move of the main file can make the whole step fail; whatever goes wrong
 * afterwards just leaves its field in the result empty.
 */
#include "Drayfen/FinishedFile.h"

#include "Drayfen/DirectTransfers.h"
#include "Drayfen/DrayfenPaths.h"

#include "Platform/AppPaths.h"

#include "Questrel/FFmpegHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Both limits apply to each image fetch separately, the thumbnail's and the icon's.
constexpr int kSmallFileTimeoutMs = 10000;
constexpr int64_t kMaxImageBytes = 10 * 1024 * 1024;

} // namespace

namespace FinishedFile {

QString mediaRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return QStringLiteral("The download ended without a file.");
    }
    // A cheap test before the file is opened: 1023 bytes are refused here, 1024 go on to
    // libavformat.
    if (info.size() < kMinimumMediaBytes) {
        return QStringLiteral("The downloaded file is only %1 bytes: the site sent no video. Try again later.")
            .arg(info.size());
    }
    AVFormatContext* raw = nullptr;
    // When opening fails, libavformat leaves no context behind to close, so the handle below takes
    // over `raw` only after success.
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return QStringLiteral("The downloaded file is not a video or audio file that can be opened.");
    }
    QuestrelFF::FormatContext context(raw);
    // Some formats show their streams only once packets are read, so the count is tested after
    // this call.
    if (avformat_find_stream_info(context.get(), nullptr) < 0 || context->nb_streams == 0) {
        return QStringLiteral("The downloaded file holds no video or audio stream.");
    }
    return QString();
}

Placed moveToFreeName(const QString& source, const QString& folder, const QString& name, const QString& extension)
{
    const QByteArray from = QFile::encodeName(source);
    // Each round asks for a free name again, because another program may take the last one before
    // the link is made. The bound keeps a folder that changes all the time from holding the worker
    // forever.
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
            // On another file system the bytes have to be copied. QFile::copy does not overwrite
            // an existing file, and the source is removed only once the copy has succeeded.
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

Result place(const Request& request)
{
    Result result;
    result.error = mediaRefusal(request.file);
    // Set before the move is tried, so a later error from moving does not count as a refusal of
    // the file.
    result.refused = !result.error.isEmpty();
    if (result.error.isEmpty()) {
        const Placed placed = moveToFreeName(request.file, request.folder, request.name, request.extension);
        result.error = placed.error;
        result.path = placed.path;
    }
    if (!result.error.isEmpty()) {
        result.path.clear();
        return result;
    }
    // Taken from the path in use, not from the request: if the video became "clip (1).mp4", its
    // subtitle becomes "clip (1).en.vtt" and players can still pair them.
    const QString placedName = QFileInfo(result.path).completeBaseName();
    const QStringList subtitles =
        QDir(request.partialFolder)
            .entryList({QStringLiteral("*.vtt"), QStringLiteral("*.srt"), QStringLiteral("*.ass")}, QDir::Files,
                       QDir::Name);
    for (const QString& subtitle : subtitles) {
        // "media.en.vtt" becomes "<name>.en.vtt".
        const QFileInfo info(subtitle);
        // Everything after the first dot of the base name: "media.en" gives "en", and plain
        // "media" gives an empty text, so no language is added.
        const QString language = info.completeBaseName().section(QLatin1Char('.'), 1);
        const Placed moved =
            moveToFreeName(request.partialFolder + QLatin1Char('/') + subtitle, request.folder,
                           language.isEmpty() ? placedName : placedName + QLatin1Char('.') + language, info.suffix());
        // The first subtitle in name order that could be moved is reported; a failed move has an
        // empty path and leaves the field open for the next one.
        if (result.subtitle.isEmpty()) {
            result.subtitle = moved.path;
        }
    }
    if (!request.thumbnailUrl.isEmpty() && AppPaths::makePrivateFolder(DrayfenPaths::thumbnailFolder())) {
        // QUrl::fileName() leaves out the query, so "a.WEBP?w=1" gives "webp". A missing suffix or
        // one of more than five characters falls back to "jpg".
        const QString suffix = QFileInfo(QUrl(request.thumbnailUrl).fileName()).suffix().toLower();
        const QString path = DrayfenPaths::thumbnailFolder() + QLatin1Char('/') + request.logFileID + QLatin1Char('.') +
                             (suffix.isEmpty() || suffix.size() > 5 ? QStringLiteral("jpg") : suffix);
        if (DirectTransfers::fetchSmallFile(request.thumbnailUrl, path, kSmallFileTimeoutMs, kMaxImageBytes)) {
            result.thumbnail = path;
        }
    }
    const QString host = request.pageUrl.host();
    if (!host.isEmpty() && AppPaths::makePrivateFolder(DrayfenPaths::iconFolder())) {
        const QString path = DrayfenPaths::iconFolder() + QLatin1Char('/') + host + QStringLiteral(".ico");
        QUrl icon = request.pageUrl;
        icon.setPath(QStringLiteral("/favicon.ico"));
        icon.setQuery(QString());
        icon.setFragment(QString());
        // One icon is kept per host, so later downloads from the same site reuse it without a
        // request.
        if (QFileInfo::exists(path) ||
            DirectTransfers::fetchSmallFile(icon.toString(), path, kSmallFileTimeoutMs, kMaxImageBytes)) {
            result.icon = path;
        }
    }
    return result;
}

} // namespace FinishedFile
