#include "Velmora/ConvertJobPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace ConvertJobPaths {

QString temporaryFor(const QString& finalPath)
{
    const QFileInfo final(finalPath);
    return final.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                            .arg(final.fileName())
                                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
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
