/*
 * Chooses the folder and file name for a snapshot. The user's folder wins while it is usable,
 * otherwise a branded folder under Pictures is taken. Resolving a folder does not create it, so
 * makeSureFolder has to succeed before a picture is written there.
 */
#include "Foundation/Common/SnapshotFolder.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace SnapshotFolder {

namespace {

// Numbers run from 0 to 99999, the most that the five-digit field holds.
constexpr int kMaxNumbers = 100000;

bool isWritableFolder(const QString& path)
{
    return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

QString defaultFolder()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) {
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    }
    const QString folder = pictures + QLatin1Char('/') + kBrandName + QLatin1Char(' ') + kProductFamilyName;
    // canonicalFilePath is empty for a path that does not exist. Before the first snapshot only
    // the Pictures part can be resolved, and the last component is then appended to it unresolved.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    const QString canonicalPictures = QFileInfo(pictures).canonicalFilePath();
    return canonicalPictures.isEmpty() ? folder
                                       : canonicalPictures + QLatin1Char('/') + QFileInfo(folder).fileName();
}

QString resolvedFolder()
{
    const QString chosen = CommonFunUI::dirForPreferencesKey(SNAPFOLDERPATH);
    // The setting itself is left alone, so a folder that is missing now, such as one on an
    // unplugged drive, is used again once it returns.
    if (!chosen.isEmpty() && isWritableFolder(chosen)) {
        return chosen;
    }
    return defaultFolder();
}

QString AddSlashReturn(const QString& text)
{
    if (text.isEmpty()) {
        return QStringLiteral("/");
    }
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

QString GetSnapshotName(const QString& folder, const QString& videoName, const QString& suffix)
{
    const QString base = videoName.isEmpty() ? QStringLiteral("snapshot") : videoName;
    const QString prefix = AddSlashReturn(folder) + base;
    for (int number = 0; number < kMaxNumbers; ++number) {
        // With folder /p, video "clip", number 7 and suffix ".png" this gives /p/clip_00007.png.
        // Gaps left by deleted pictures are filled first.
        const QString candidate =
            QStringLiteral("%1_%2%3").arg(prefix).arg(number, 5, 10, QLatin1Char('0')).arg(suffix);
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    IM_Logger::share().logError("%s every snapshot name of %s is taken; no picture is written", __func__,
                                qUtf8Printable(prefix));
    return {};
}

bool makeSureFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    // An existing folder counts as success without a test for write permission.
    if (QFileInfo(folder).isDir()) {
        return true;
    }
    if (!QDir().mkpath(folder)) {
        IM_Logger::share().logError("%s cannot create %s", __func__, qUtf8Printable(folder));
        return false;
    }
    return true;
}

} // namespace SnapshotFolder
