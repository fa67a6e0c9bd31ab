/*
 * Makes the folder unless something already has that path; a failure shows only when the caller
 * writes into it.
 */
#include "FolderAssistant.h"

#include <QDir>
#include <QFileInfo>

QString FolderAssistant::createFolder(const QString& name, const QString& path)
{
    if (name.isEmpty() || path.isEmpty()) {
        return QString();
    }
    const QString folder = path + QLatin1Char('/') + name;
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
    }
    return folder;
}
