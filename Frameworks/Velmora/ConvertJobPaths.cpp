/*
 * Names, compares and places the output files of conversions, leaving the naming and the final
 * move to PlacedFile.
 */
#include "Velmora/ConvertJobPaths.h"

#include "Platform/PlacedFile.h"
#include "Velmora/ConvertJob.h"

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
    // canonicalFilePath() is empty for a missing file, so the folder is resolved and the name put
    // back: with "link" pointing to /media/a, "/data/link/new.mp4" becomes "/media/a/new.mp4".
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

bool placeOutput(const ConvertJob& job, QString* error)
{
    QString why;
    if (PlacedFile::place(job.temporaryFile, QFileInfo(job.outputFile).absoluteFilePath(), &why)) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("The finished file could not be moved to its place (%1).").arg(why);
    }
    return false;
}

} // namespace ConvertJobPaths
