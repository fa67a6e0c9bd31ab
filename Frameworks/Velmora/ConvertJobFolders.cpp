/*
 * Makes, owns and clears up the folders that conversions work in. A new folder's name carries this
 * process's id, and removeOrphans() reads that id back later to tell a leftover from a folder
 * still in use. Both go through base(), which makes the shared parent folder when it is missing.
 */
#include "Velmora/ConvertJobFolders.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace ConvertJobFolders {

namespace {

const QString kPrefix = QStringLiteral("velmora-job-");

// Signal 0 delivers nothing and only asks whether the process exists. EPERM means it does, under
// another user. Ids of 0 and below are ruled out first, because kill() takes them as process
// groups.
bool isRunning(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

} // namespace

QString base()
{
    const QString parent = AppPaths::privateRuntimeDir();
    if (parent.isEmpty()) {
        return {};
    }
    const QString folder = parent + QStringLiteral("/velmora-jobs");
    return AppPaths::makePrivateFolder(folder) ? folder : QString();
}

std::unique_ptr<QTemporaryDir> create(QString* error)
{
    const QString parent = base();
    if (parent.isEmpty()) {
        if (error) {
            *error = QStringLiteral("no private folder for conversion jobs can be made");
        }
        return nullptr;
    }
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(parent).filePath(kPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (!folder->isValid()) {
        if (error) {
            *error = folder->errorString();
        }
        return nullptr;
    }
    return folder;
}

int removeOrphans()
{
    const QString parent = base();
    if (parent.isEmpty()) {
        return 0;
    }
    // Must stay in step with kPrefix and the name built in create(): "velmora-job-4711-Ab3xYz"
    // yields 4711.
    static const QRegularExpression kName(QStringLiteral("^velmora-job-(\\d+)-[^/]+$"));
    int removed = 0;
    const QFileInfoList entries = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = kName.match(entry.fileName());
        // A link is skipped so that nothing outside the folder is touched. This process's own
        // folders stay because its id is running.
        if (!match.hasMatch() || entry.isSymLink() || isRunning(pid_t(match.captured(1).toLongLong()))) {
            continue;
        }
        if (QDir(entry.absoluteFilePath()).removeRecursively()) {
            ++removed;
        } else {
            IM_Logger::share().logError("The folder %s of an ended conversion cannot be removed.",
                                        qUtf8Printable(entry.absoluteFilePath()));
        }
    }
    if (removed > 0) {
        IM_Logger::share().logInfo("%d folders of conversions that ended with their application removed", removed);
    }
    return removed;
}

} // namespace ConvertJobFolders
