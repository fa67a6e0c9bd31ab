/*
 * Provides the file side of the media lists: accent-blind name search, moving thumbnails into an
 * owner-only folder, checks on typed names and the lookup of subtitles beside a video. The
 * functions keep no state between calls. Failures come back as plain values, such as the unchanged
 * path or an empty list.
 */
#include "MainModule/Download/Downloaded/MediaListFiles.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/Model/ModelPaths.h"
#include "Foundation/GlobalDefine/AppPathConfiger.h"
#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace MediaListFiles {

QString searchKey(const QString& text)
{
    // Compatibility decomposition splits a letter from its accent, so the loop can drop the mark:
    // "É" becomes "E" plus a mark and ends as "e". Ligatures come apart too, so "fi" finds "ﬁ".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing) {
            out.append(c);
        }
    }
    return out.toCaseFolded();
}

bool fileNameMatches(const QString& fileName, const QString& search)
{
    // Both sides go through the same key, or an accented search would miss its own file. An empty
    // search matches every name.
    return searchKey(fileName).contains(searchKey(search));
}

QString thumbnailFolder()
{
    return AppPathConfiger::defaultZRKSupportPath() + QLatin1Char('/') + kThumbnailFolderName;
}

QString storeThumbnail(const QString& file)
{
    // Pictures of the user's videos: private, as the application's other folders are. A folder
    // made open by an earlier version is closed too.
    const QString folder = thumbnailFolder();
    if (!AppPaths::makePrivateFolder(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0) {
        // The caller gets a usable path either way: the old one here, as the file has not been
        // touched yet.
        return file;
    }
    // A free name is picked because QFile::rename refuses to overwrite an existing file.
    const QString target =
        DownloadedItem::getUnUsedLocalFileName(folder + QLatin1Char('/') + QFileInfo(file).fileName());
    // Made private before it is moved, so it is never readable by others under its new name.
    if (!QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !QFile::rename(file, target)) {
        IM_Logger::share().logInfo("thumbnail %s could not be moved to %s", qUtf8Printable(LoggedValue::capped(file)),
                                   qUtf8Printable(LoggedValue::capped(target)));
        return file;
    }
    return target;
}

QString rightFileNameLength(const QString& name)
{
    // The limit counts UTF-16 units, not bytes.
    return name.size() > kMaxFileNameLength ? name.left(kMaxFileNameLength) : name;
}

bool hasVisibleCharacters(const QString& name)
{
    // An empty name has no character to pass the test, so it gives false like one made of blanks.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return !c.isSpace(); });
}

bool isRightFileName(const QString& name)
{
    if (name.isNull() || !hasVisibleCharacters(name)) {
        return false;
    }
    // Both slashes are in the set, so a name cannot add a path level: "a/b" is refused, "a.b"
    // passes.
    static const QString kForbidden = QStringLiteral("*|:\"<>?\\/");
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return kForbidden.contains(c); });
}

QStringList getExternalSubtitleWithFile(const QString& mediaPath)
{
    const QString base = ModelPaths::fileNameWithoutExtension(mediaPath);
    const QStringList extensions = IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions();
    const QDir folder(ModelPaths::deletingLastPathComponent(mediaPath));
    QStringList found;
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden)) {
        // The extension is compared in lower case, the base name exactly. A prefix is enough, so
        // "film.mp4" also finds "film.en" with a supported extension.
        if (extensions.contains(ModelPaths::pathExtension(entry).toLower()) &&
            ModelPaths::fileNameWithoutExtension(entry).startsWith(base)) {
            found << folder.filePath(entry);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return found;
}

} // namespace MediaListFiles
