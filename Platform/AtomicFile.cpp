/*
 * Makes the parent folder, then takes a PlacedFile through open, write and commit; the first step
 * that fails skips the rest, and its error text goes to the caller.
 */
#include "Platform/AtomicFile.h"

#include "Platform/PlacedFile.h"

#include <QDir>
#include <QFileInfo>

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) {
            *error = QStringLiteral("cannot create folder %1").arg(folder);
        }
        return false;
    }
    PlacedFile file(path);
    if (!file.open() || !file.write(data) || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
