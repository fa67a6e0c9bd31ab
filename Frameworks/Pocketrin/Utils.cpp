/*
 * Wraps Qt's file queries and the application's cache folder in stateless helpers that answer an
 * empty path with false, 0 or an empty text.
 */
#include "Pocketrin/Utils.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

bool Utils::fileExsit(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

int64_t Utils::fileSize(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : 0;
}

bool Utils::createDirectory(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

QString Utils::getFileName(const QString& path)
{
    // Cuts at the last dot, so "/a/clip.final.mp4" gives "clip.final".
    return QFileInfo(path).completeBaseName();
}

QString Utils::localTempPath()
{
    const QString folder = AppPaths::cacheDir();
    return AppPaths::makePrivateFolder(folder) ? folder : QString();
}
