/*
 * Recognises DVD structures by file and folder names and finds their parts on disk, without
 * reading what the files contain. Names are matched in any case, and lookups in a folder go
 * through one directory scan that returns the spelling found there. Separately, a process-wide set
 * of volume paths, guarded by one mutex, is kept for the authorization calls.
 */
#include "Questrel/QuestrelDisc.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

namespace {

QMutex& authorizedMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& authorized()
{
    static QSet<QString> volumes;
    return volumes;
}

// Gives one spelling to paths such as "/media/disc/" and "/media/disc/../disc", so that adding,
// removing and asking agree. Links are not resolved.
QString normalized(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString entryIgnoringCase(const QDir& folder, const QString& name)
{
    return DVDEntryIgnoringCase(folder.path(), name);
}

const QRegularExpression& titleSetFile()
{
    static const QRegularExpression pattern(QStringLiteral("^VTS_(\\d\\d)_\\d\\.(VOB|BUP|IFO)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

// The result is joined to `folder`, so a relative folder gives a relative path. When two entries
// differ only in case, the first one listed wins.
QString DVDEntryIgnoringCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

// Judges the name alone; the file need not exist. "vts_03_1.vob" gives 3, "VIDEO_TS.IFO" gives 0,
// "movie.vob" gives -1.
int32_t DVDTitleSetOfFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (const auto match = titleSetFile().match(name); match.hasMatch()) {
        return match.captured(1).toInt();
    }
    static const QRegularExpression disc(QStringLiteral("^VIDEO_TS\\.(VOB|BUP|IFO)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return disc.match(name).hasMatch() ? 0 : -1;
}

QString GetCorrespondingIfoFile(const QString& path)
{
    const QFileInfo file(path);
    // Unlike titleSetFile(), these patterns leave out IFO, so an IFO passed in gives an empty
    // result. "VTS_02_3.VOB" leads to a search for "VTS_02_0.IFO".
    static const QRegularExpression titleSet(QStringLiteral("^VTS_(\\d\\d)_\\d\\.(VOB|BUP)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression menu(QStringLiteral("^VIDEO_TS\\.(VOB|BUP)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString ifoName;
    if (const auto match = titleSet.match(file.fileName()); match.hasMatch()) {
        ifoName = QStringLiteral("VTS_%1_0.IFO").arg(match.captured(1));
    } else if (menu.match(file.fileName()).hasMatch()) {
        ifoName = QStringLiteral("VIDEO_TS.IFO");
    } else {
        return {};
    }
    return entryIgnoringCase(file.absoluteDir(), ifoName);
}

void AddDVDNeedTobeAuthorized(const QString& volumePath)
{
    QMutexLocker lock(&authorizedMutex());
    authorized().insert(normalized(volumePath));
}

void RemoveDVDNeedTobeAuthorized(const QString& volumePath)
{
    QMutexLocker lock(&authorizedMutex());
    authorized().remove(normalized(volumePath));
}

bool IsDVDNeedTobeAuthorized(const QString& volumePath)
{
    QMutexLocker lock(&authorizedMutex());
    return authorized().contains(normalized(volumePath));
}

QString DVDRootForPath(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        return {};
    }
    if (file.isDir()) {
        const QDir dir(file.absoluteFilePath());
        // The folder's own name is tested before its contents: "film/VIDEO_TS" is its own root,
        // while "film" is returned as "film" and not as the folder inside. Both need a
        // VIDEO_TS.IFO.
        if (file.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0 &&
            !entryIgnoringCase(dir, QStringLiteral("VIDEO_TS.IFO")).isEmpty()) {
            return file.absoluteFilePath();
        }
        const QString videoTS = entryIgnoringCase(dir, QStringLiteral("VIDEO_TS"));
        if (!videoTS.isEmpty() && QFileInfo(videoTS).isDir() &&
            !entryIgnoringCase(QDir(videoTS), QStringLiteral("VIDEO_TS.IFO")).isEmpty()) {
            return file.absoluteFilePath();
        }
        return {};
    }
    const QString suffix = file.suffix().toLower();
    if (suffix == QLatin1String("iso") || suffix == QLatin1String("dvdmedia")) {
        return file.absoluteFilePath();
    }
    // Gives the folder around the IFO file, here without looking for VIDEO_TS.IFO. A VOB file
    // falls through to the empty result.
    if (suffix == QLatin1String("ifo") &&
        file.absoluteDir().dirName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) {
        return file.absolutePath();
    }
    return {};
}
