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

} // namespace ConvertJobPaths
