/*
 * Free helper functions for disc paths, file sizes, bundled images, installed applications and
 * extension lists. They keep no state of their own: the disc, file and application checks look at
 * the system anew on each call. Missing or empty input gives a plain negative answer (false, 0 or
 * a null image) instead of an error. The two size formatters share one routine and differ only in
 * the unit, 1000 or 1024.
 */
#include "Foundation/GlobalDefine/GlobalFunction.h"

#include "Foundation/Common/OpticalDiscMounts.h"

#include "Platform/AppPaths.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcGlobalFunction, "castravo.globalfunction")

namespace {

QString sizeText(int64_t size, double unit)
{
    // Negative sizes are shown as zero too.
    if (size < 1) {
        return QCoreApplication::translate("GlobalFunction", "0 MB");
    }
    const double mega = double(size) / unit / unit;
    const double giga = mega / unit;
    auto text = [](double value, const char* word) {
        return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 1),
                                           QCoreApplication::translate("GlobalFunction", word));
    };
    // The limits are exclusive: with unit 1000, 1500000 bytes give "1.5 MB", but exactly 1000000
    // bytes are not above one mega and give "1000.0 KB".
    if (giga > 1) {
        return text(giga, "GB");
    }
    if (mega > 1) {
        return text(mega, "MB");
    }
    return text(double(size) / unit, "KB");
}

} // namespace

bool isOSOfCatalina()
{
    return true;
}

bool isOSOfLion()
{
    return true;
}

bool IsDVDDiscPath(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    // The mounts are read only for a path that is not empty, and without a mounted disc the path
    // is not resolved at all.
    const QStringList mounts = OpticalDiscMounts::mountPoints();
    return !mounts.isEmpty() && IsDVDDiscPath(path, mounts);
}

bool IsDVDDiscPath(const QString& path, const QStringList& discMountPoints)
{
    if (path.isEmpty()) {
        return false;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() follows symbolic links but is empty for a path that does not exist; such
    // a path is compared in its cleaned absolute form instead.
    const QString resolved = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
    for (const QString& mount : discMountPoints) {
        if (mount.isEmpty()) {
            continue;
        }
        const QString mountPath = QDir::cleanPath(mount);
        QString candidate = resolved;
        // Climbs from the path to its parents and compares whole paths, so "/media/disc10/a" does
        // not match the mount "/media/disc1". The climb ends once the candidate is shorter than
        // the mount, since no parent can match then, or after 20 steps up.
        for (int level = 0; level <= 20 && candidate.size() >= mountPath.size(); ++level) {
            if (candidate == mountPath) {
                return true;
            }
            const QString parent = QFileInfo(candidate).path();
            // The root is its own parent.
            if (parent == candidate) {
                break;
            }
            candidate = parent;
        }
    }
    return false;
}

int64_t getFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? int64_t(info.size()) : 0;
}

QString convertSizeToMacOSString(int64_t size)
{
    return sizeText(size, 1000.0);
}

QString convertSizeToStandardString(int64_t size)
{
    return sizeText(size, 1024.0);
}

QImage createImageWithName(const QString& name)
{
    // A slash is refused so that a name cannot point into another folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    const QString path = AppPaths::resourcesDir() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path)) {
        return {};
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    // A missing file gives a null image silently; only a file that exists but cannot be decoded is
    // logged.
    if (image.isNull()) {
        qCWarning(lcGlobalFunction) << "cannot read the image" << path << ":" << reader.errorString();
    }
    return image;
}

QImage imageNamed(const QString& name)
{
    // An empty name stays empty, so that createImageWithName refuses it instead of looking for
    // ".png". "play" becomes "play.png", while "play.jpg" is kept.
    return createImageWithName(QFileInfo(name).suffix().isEmpty() && !name.isEmpty() ? name + QStringLiteral(".png")
                                                                                     : name);
}

bool isFolderAvailableAsOutputFolder()
{
    return false;
}

bool hasInstalledAppWithBundleID(const QString& bundleID)
{
    if (bundleID.isEmpty()) {
        return false;
    }
    const QString wanted = bundleID.toLower() + QStringLiteral(".desktop");
    // Desktop files may be named by the full identifier or only by its last part:
    // "org.example.Player" matches "org.example.player.desktop" and "player.desktop", whatever the
    // case.
    const QString shortName = bundleID.section(QLatin1Char('.'), -1).toLower() + QStringLiteral(".desktop");
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            const QString lower = file.toLower();
            if (lower == wanted || lower == shortName) {
                IM_Logger::share().logInfo("The app with bundleID(%s), url is:%s", qUtf8Printable(bundleID),
                                           qUtf8Printable(QUrl::fromLocalFile(dir.filePath(file)).toString()));
                return true;
            }
        }
    }
    IM_Logger::share().logInfo("The app with bundleID(%s) not found", qUtf8Printable(bundleID));
    return false;
}

bool extensionListContains(const QString& list, const QString& extension)
{
    const QString wanted = extension.trimmed();
    // The ";" that ends a list leaves an empty last entry, which an empty extension would
    // otherwise match.
    if (wanted.isEmpty()) {
        return false;
    }
    for (const QStringView entry : QStringView(list).split(QLatin1Char(';'))) {
        // Entries are trimmed as well, so "pdd" finds the entry " pdd".
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
