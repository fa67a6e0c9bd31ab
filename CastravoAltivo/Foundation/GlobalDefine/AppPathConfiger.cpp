/*
 * Builds the application's folder paths from the data, cache and pictures folders plus fixed
 * product names. The two GIF folders can be overridden through the user defaults: their setters
 * store a path, and their getters read it again on each call and fall back to a place under the
 * pictures folder. Nothing is cached here, so a changed setting takes effect with the next call.
 */
#include "Foundation/GlobalDefine/AppPathConfiger.h"

#include "Foundation/Common/CommonConstants.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"

#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAppPathConfiger, "castravo.apppaths")

namespace {

// "<base>/Ostrelle/CastravoAltivo": from the product's own names, so the folders never move with
// what the running application object happens to be called at the time of the first call.
QString applicationFolderUnder(const QString& base)
{
    return base + QLatin1Char('/') + kBrandName + QLatin1Char('/') + kApplicationFolderName;
}

} // namespace

QString AppPathConfiger::defaultZRKSupportPath()
{
    return AppPaths::dataHome() + QLatin1Char('/') + kProductFamilyName;
}

QString AppPathConfiger::defaultSupportPath()
{
    return applicationFolderUnder(AppPaths::dataHome());
}

QString AppPathConfiger::defaultArtworkDirectory()
{
    return applicationFolderUnder(AppPaths::cacheHome()) + QStringLiteral("/Album Artwork");
}

QString AppPathConfiger::defaultPhotoSavePath()
{
    return picturesFolder() + QLatin1Char('/') + kProductFamilyName;
}

QString AppPathConfiger::gifPhotoExportPath()
{
    const QString stored = UserDefaults::standard().stringForKey(kGifPhotoExportDirectoryURL);
    // A stored path is returned as it stands, without checking that it exists or creating it. An
    // empty one counts as not set, so storing an empty text brings the default back.
    if (!stored.isEmpty()) {
        return stored;
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside the pictures path
    // itself is left alone.
    const QString path = QStringLiteral("%1/%2 Photos/GIFS").arg(picturesFolder(), kProductFamilyName);
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        // A failure is only logged; the caller still gets the path and must expect that writing
        // there can fail.
        qCWarning(lcAppPathConfiger) << "cannot create the GIF folder" << path;
    }
    return path;
}

QString AppPathConfiger::gifPhotoImportPath()
{
    const QString stored = UserDefaults::standard().stringForKey(kGifPhotoImportDirectoryURL);
    return stored.isEmpty() ? picturesFolder() : stored;
}

void AppPathConfiger::setGifPhotoExportPath(const QString& path)
{
    UserDefaults::standard().setObject(path, kGifPhotoExportDirectoryURL);
}

void AppPathConfiger::setGifPhotoImportPath(const QString& path)
{
    UserDefaults::standard().setObject(path, kGifPhotoImportDirectoryURL);
}

QString AppPathConfiger::picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt answers with an empty text when it cannot determine the location.
    return pictures.isEmpty() ? QDir::homePath() + QStringLiteral("/Pictures") : pictures;
}
