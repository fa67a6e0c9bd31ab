#include "Velmora/ConvertJobPaths.h"

#include "Platform/PlacedFile.h"

#include <QDir>
#include <QFileInfo>

namespace ConvertJobPaths {

QString temporaryFor(const QString& finalPath)
{
    return PlacedFile::temporaryNameFor(finalPath);
}

QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

} // namespace ConvertJobPaths
