/*
 * Builds the paths for the engine's data, logs, images, accounts and secrets, and settles which
 * tools and file names may be used. The data paths are plain text joined onto one root, and asking
 * for them creates no folder. The secret folder differs: it is checked, made and given its mode
 * before it is returned. Answers travel as strings, so mind what empty means: no objection from
 * the tool check, but failure from the secret folder.
 */
#include "Drayfen/DrayfenPaths.h"

#include "Platform/AppPaths.h"
#include "Platform/FileNameLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the reason to turn `path` down, or an empty text. Mode 0775 is turned down for its group
// write bit, 0755 is not. Files of root are accepted besides the user's own, so tools installed
// system-wide pass.
QString writableByOthers(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("it cannot be read");
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("others may write to it");
    }
    if (info.st_uid != 0 && info.st_uid != ::getuid()) {
        return QStringLiteral("it belongs to another user");
    }
    return QString();
}

} // namespace

namespace DrayfenPaths {

QString dataFolder()
{
    return AppPaths::dataHome() + QStringLiteral("/Drayfen");
}

QString logFolder()
{
    return dataFolder() + QStringLiteral("/aLogs");
}

QString thumbnailFolder()
{
    return dataFolder() + QStringLiteral("/thumbnails");
}

QString iconFolder()
{
    return dataFolder() + QStringLiteral("/icons");
}

QString coreLogPath(const QString& logFileID)
{
    return logFolder() + QLatin1Char('/') + QStringLiteral("%1-%2.log").arg(logFileID, QStringLiteral("core"));
}

QString accountsFile(const QString& bundleId)
{
    return dataFolder() + QStringLiteral("/clients/") + bundleId + QStringLiteral("/accounts.json");
}

QString secretFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value would depend on the working directory, so it counts like a missing one.
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) {
        return QString();
    }
    struct stat info {};
    // The runtime folder itself must be the user's own and private, as the XDG rules promise.
    if (::stat(QFile::encodeName(runtime).constData(), &info) != 0 || info.st_uid != ::getuid() ||
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QString();
    }
    const QString folder = runtime + QStringLiteral("/drayfen");
    // chmod sets the exact mode even when the folder already existed with a wider one.
    if (!AppPaths::makePrivateFolder(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        return QString();
    }
    return folder;
}

QString toolRefusal(const QString& path)
{
    if (path.isEmpty()) {
        return QStringLiteral("No tool path was given.");
    }
    const QFileInfo link(path);
    // Empty for a missing file and also for a link whose target is gone.
    const QString target = link.canonicalFilePath();
    if (target.isEmpty()) {
        return QStringLiteral("The tool %1 does not exist.").arg(path);
    }
    const QFileInfo file(target);
    if (!file.isFile() || !file.isExecutable()) {
        return QStringLiteral("The tool %1 is not an executable file.").arg(path);
    }
    // The folder matters as much as the file: whoever may write to it can put another file in the
    // tool's place.
    for (const QString& checked : {target, file.absolutePath()}) {
        const QString reason = writableByOthers(checked);
        if (!reason.isEmpty()) {
            return QStringLiteral("The tool %1 is not run because %2 (%3).").arg(path, reason, checked);
        }
    }
    return QString();
}

QString freeFileName(const QString& folder, const QString& name, const QString& extension)
{
    QString candidate = folder + QLatin1Char('/') + FileNameLimit::fitted(name, extension);
    // exists() follows links and denies a dangling one, so isSymLink() is asked as well. The name
    // is free only at this moment; a caller must still cope with losing it.
    for (int number = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number) {
        candidate = folder + QLatin1Char('/') +
                    FileNameLimit::fitted(QStringLiteral("%1 (%2)").arg(name).arg(number), extension);
    }
    return candidate;
}

QString fileNameFromTitle(const QString& title)
{
    QString name;
    for (const QChar c : title) {
        name.append(c == QLatin1Char('/') || c.category() == QChar::Other_Control ? QLatin1Char('_') : c);
    }
    // Trimming comes first so that dots behind leading spaces are reached: " ..AC/DC " is
    // "..AC_DC" here and ends as "AC_DC".
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    // 200 bytes leave room for a " (n)" and the extension within the file name's limit.
    name = FileNameLimit::fittedTitle(name, QString(), FileNameLimit::kMaxNameBytes - 200);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("media") : name;
}

} // namespace DrayfenPaths
