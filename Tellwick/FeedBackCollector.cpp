/*
 * Builds a report in stages that meet only on disk: files are copied into one subfolder of
 * m_workFolder, the screenshot is saved in another, and tar then packs whatever is there. Packing
 * has to come last, because it deletes both subfolders whether or not it succeeds. The crash
 * report is picked in two passes: a scan refills m_crashFiles, then the dates of those candidates
 * are compared. A log that cannot be copied or a picture that cannot be written is logged and
 * passed over, so the rest of the report still goes out.
 */
#include "FeedBackCollector.h"

#include "FolderAssistant.h"
#include "TellwickLog.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

// An empty variable counts as unset. The fallback is appended to the home path as it is, so it has
// to start with a slash.
QString xdgFolder(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QDir::homePath() + fallbackUnderHome : value;
}

// The birth time where the file system keeps it, else the modification time.
QDateTime creationDate(const QString& path)
{
    struct statx info {};
    const QByteArray native = QFile::encodeName(path);
    // A file that cannot be examined gives an invalid date. Both callers test isValid() before
    // they compare.
    if (statx(AT_FDCWD, native.constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) {
        return QDateTime();
    }
    // stx_mask tells which of the requested fields were filled in, so the birth time is read only
    // when it is there. Seconds and nanoseconds fold into milliseconds: 2 s and 500000000 ns give
    // 2500.
    const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000);
}

} // namespace

FeedBackCollector::FeedBackCollector(const QString& workFolder, const QStringList& productLogPaths,
                                     const QString& appName, const QStringList& crashFolders)
    : m_workFolder(workFolder), m_productLogPaths(productLogPaths), m_appName(appName), m_crashFolders(crashFolders)
{
}

QStringList FeedBackCollector::defaultCrashFolders()
{
    // The order matters, since the scan stops at the first folder that exists: "/var/crash" is not
    // looked at once the user's own folder is there, even if that one is empty.
    return {xdgFolder("XDG_STATE_HOME", QStringLiteral("/.local/state")) +
                QStringLiteral("/Ostrelle/CastravoAltivo/DiagnosticReports"),
            QStringLiteral("/var/crash")};
}

QString FeedBackCollector::makePrivateWorkFolder()
{
    QString parent = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A runtime folder that is named but missing is not created; the cache folder takes over, and
    // that one is made on demand.
    if (parent.isEmpty() || !QFileInfo(parent).isDir()) {
        parent = xdgFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) + QStringLiteral("/Ostrelle/CastravoAltivo");
        QDir().mkpath(parent);
    }
    // mkdtemp replaces the six X in place, so the pattern has to be a writable buffer, and the
    // same buffer then holds the finished path.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/feedback-XXXXXX"));
    // mkdtemp makes the folder with mode 0700.
    if (!mkdtemp(pattern.data())) {
        qCWarning(lcTellwick) << "Cannot make the report folder, errno" << errno;
        return QString();
    }
    return QFile::decodeName(pattern);
}

void FeedBackCollector::addLogs()
{
    copyCrashLogToSpecificPath();
    for (const QString& path : m_productLogPaths) {
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            copyIntoLogFolder(path);
        }
    }
}

bool FeedBackCollector::isExistOfCrashFile()
{
    // Emptied before the early return, so crashFiles() cannot show the result of an earlier scan.
    m_crashFiles.clear();
    QString folder;
    for (const QString& candidate : m_crashFolders) {
        if (QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    if (folder.isEmpty() || m_appName.isEmpty()) {
        return false;
    }
    const QDir root(folder);
    const QDateTime now = QDateTime::currentDateTime();
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
        // The name is sought in the path below the scanned folder, so a subfolder carrying it is
        // enough, while the scanned folder's own path cannot cause a match. Case is ignored for
        // the name but not for the ending: with the name "foo", "Foo/a.crash" passes and
        // "foo.CRASH" does not.
        const QString relative = root.relativeFilePath(full);
        if (!relative.contains(m_appName, Qt::CaseInsensitive) || !relative.endsWith(QLatin1String("crash"))) {
            continue;
        }
        // A file dated in the future is dropped, as it would otherwise win as the newest. One
        // without a readable date stays a candidate.
        const QDateTime created = creationDate(full);
        if (created.isValid() && created > now) {
            continue;
        }
        m_crashFiles.append(full);
    }
    return !m_crashFiles.isEmpty();
}

QString FeedBackCollector::latestCrashLogPath()
{
    if (!isExistOfCrashFile()) {
        return QString();
    }
    QString latest;
    QDateTime latestDate;
    for (const QString& path : std::as_const(m_crashFiles)) {
        const QDateTime created = creationDate(path);
        if (created.isValid() && (!latestDate.isValid() || created > latestDate)) {
            latest = path;
            latestDate = created;
        }
    }
    // When no candidate has a readable date, the first one found is used rather than none. The
    // list cannot be empty here, because the scan answered true.
    return latest.isEmpty() ? m_crashFiles.first() : latest;
}

void FeedBackCollector::copyCrashLogToSpecificPath()
{
    const QString report = latestCrashLogPath();
    if (report.isEmpty() || !QFileInfo::exists(report)) {
        return;
    }
    copyIntoLogFolder(report);
}

void FeedBackCollector::copyIntoLogFolder(const QString& source)
{
    const QString folder = FolderAssistant::createFolder(QStringLiteral("Log"), m_workFolder);
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    // QFile::copy does not overwrite, so the target name has to be free. An earlier file of that
    // name is normally kept under a number; when moveFile answers false, whatever still holds the
    // name is deleted.
    if (!moveFile(target)) {
        QFile::remove(target);
    }
    QFile file(source);
    const bool copied = file.copy(target);
    // The file's name only: log paths may carry the user's name.
    qCInfo(lcTellwick).noquote() << "Copy log" << QFileInfo(source).fileName() << (copied ? 1 : 0)
                                 << (copied ? QString() : file.errorString());
}

bool FeedBackCollector::moveFile(const QString& path)
{
    // exists() follows links and calls a dangling one missing, although it still occupies the
    // name; isSymLink() catches that case.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        return false;
    }
    const QString first = path + QStringLiteral("(1)");
    if (!QFileInfo::exists(first)) {
        return QFile::rename(path, first);
    }
    // Reached only when "(1)" is taken. An occupied number is cleared and reused, not skipped:
    // with "a.log", "a.log(1)" and "a.log(2)" present, the old "a.log(2)" is deleted and "a.log"
    // takes its name. The removal comes first because QFile::rename does not replace an existing
    // file.
    for (int number = 2; number < 100; ++number) {
        const QString target = path + QStringLiteral("(%1)").arg(number);
        const QFileInfo info(target);
        const bool removed = !info.exists() || (info.isDir() ? QDir(target).removeRecursively() : QFile::remove(target));
        if (removed) {
            return QFile::rename(path, target);
        }
    }
    return false;
}

QString FeedBackCollector::dateText(const QDateTime& when)
{
    // The sign is handled apart from the digits, so an offset under an hour keeps it: -1800 s is
    // 30 minutes and gives "-0030". In the same way -12600 s gives "-0330".
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void FeedBackCollector::addScreenshot(const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    const QString folder = FolderAssistant::createFolder(QStringLiteral("Screen"), m_workFolder);
    const QString path =
        folder + QStringLiteral("/FeedbackScreen_%1.jpg").arg(dateText(QDateTime::currentDateTime()));
    // Quality 10 of 100 keeps a desktop-sized picture small enough for a mail.
    if (!image.save(path, "JPEG", 10)) {
        qCWarning(lcTellwick) << "addScreenshot: the JPEG could not be written";
    }
}

bool FeedBackCollector::compressAttachment()
{
    const QString log = m_workFolder + QStringLiteral("/Log");
    const QString screen = m_workFolder + QStringLiteral("/Screen");
    const bool anything = QFileInfo::exists(log) || QFileInfo::exists(screen);
    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    // With -C the entries are stored relative to the work folder, as "Log/..." and "Screen/...",
    // without its full path.
    tar.start(QStringLiteral("/usr/bin/tar"), {QStringLiteral("-zcf"), archivePath(), QStringLiteral("-C"),
                                               m_workFolder, QStringLiteral("Log"), QStringLiteral("Screen")});
    // -1 waits without a time limit, so the calling thread blocks until tar ends. The wait also
    // answers false when tar could not be started.
    const bool ok = tar.waitForFinished(-1) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    // tar reports failure even when just one of the two folders is missing, though the archive
    // then holds the other. The file is therefore deleted only when neither existed, and a false
    // result does not mean that there is no archive.
    if (!ok) {
        qCWarning(lcTellwick) << "==collect failed!";
        if (!anything) {
            QFile::remove(archivePath());
        }
    }
    QDir(log).removeRecursively();
    QDir(screen).removeRecursively();
    return ok;
}
