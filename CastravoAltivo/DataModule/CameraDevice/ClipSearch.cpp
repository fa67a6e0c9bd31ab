/*
 * Finds video files below a set of root folders and hands follow-up work to the GUI thread.
 * existingRoots narrows the candidate folders, and collect walks them and keeps the files that
 * isVideoPath accepts.
 */
#include "DataModule/CameraDevice/ClipSearch.h"

#include "Foundation/GlobalDefine/GlobalDefineConstants.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QObject>
#include <QSet>

namespace ClipSearch {

bool isVideoPath(const QString& path)
{
    // Only the part after the last dot counts: "00001.MTS" gives "mts", and a name without a dot
    // is rejected.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return !suffix.isEmpty() && extensionListContains(DefaultImportVideoExt, suffix);
}

QStringList collect(const QStringList& roots)
{
    QStringList clips;
    QSet<QString> seenRoots;
    QSet<QString> seenClips;
    for (const QString& root : roots) {
        // canonicalFilePath() is empty for a path that does not exist, so missing roots are
        // skipped.
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (canonicalRoot.isEmpty() || seenRoots.contains(canonicalRoot)) {
            continue;
        }
        seenRoots.insert(canonicalRoot);
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!isVideoPath(path)) {
                continue;
            }
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // With roots /m/DCIM and /m/DCIM/100, the second walk meets 100/a.mp4 again and its
            // canonical path drops it here.
            if (seenClips.contains(canonical)) {
                continue;
            }
            seenClips.insert(canonical);
            clips << path;
        }
    }
    return clips;
}

QStringList existingRoots(const QString& base, const QStringList& relatives)
{
    QStringList roots;
    for (const QString& relative : relatives) {
        const QString root = QDir(base).filePath(relative);
        if (QFileInfo(root).isDir()) {
            roots << root;
        }
    }
    return roots;
}

void deliverOnMainThread(QObject* receiver, std::function<void()> fn)
{
    if (receiver) {
        // Queued even if the caller is already on the receiver's thread, so fn never runs inside
        // this call. The receiver must live on the GUI thread.
        QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
    } else {
        MainQueue::async(std::move(fn));
    }
}

} // namespace ClipSearch
