/*
 * Finds the clips below a chosen folder by listing candidate roots and handing them to ClipSearch.
 * The asynchronous search empties the stored list, runs searchNow on a pool thread to fill it
 * again, and then posts the folder itself to the delegate; the mutex guards only that list, as the
 * path is constant.
 */
#include "DataModule/CameraDevice/AVCHDFolder.h"

#include "DataModule/CameraDevice/ClipSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

std::shared_ptr<AVCHDFolder> AVCHDFolder::create(const QString& folder)
{
    if (folder.isEmpty()) {
        return nullptr;
    }
    return std::shared_ptr<AVCHDFolder>(new AVCHDFolder(folder));
}

QString AVCHDFolder::folderName() const
{
    // Without cleanPath a trailing slash would make the name empty.
    return QFileInfo(QDir::cleanPath(m_folder)).fileName();
}

QStringList AVCHDFolder::videoPathArr() const
{
    QMutexLocker lock(&m_mutex);
    return m_videoPathArr;
}

QStringList AVCHDFolder::searchRoots(const QString& folder)
{
    QStringList roots;
    // The test looks at the whole path: /v/AVCHD is searched itself, and its DCIM and MP_ROOT
    // subfolders are added if present.
    if (folder.contains(QLatin1String("AVCHD"))) {
        roots << folder;
    } else {
        roots << ClipSearch::existingRoots(
            folder, {QStringLiteral("AVCHD"), QStringLiteral("PRIVATE/AVCHD"), QStringLiteral("AVF_INFO/AVCHD")});
    }
    for (const QString& name : {QStringLiteral("DCIM"), QStringLiteral("MP_ROOT")}) {
        if (folder.contains(name)) {
            roots << folder;
        } else {
            roots << ClipSearch::existingRoots(folder, {name});
        }
    }
    // A path holding both AVCHD and DCIM was added twice.
    roots.removeDuplicates();
    return roots;
}

QStringList AVCHDFolder::searchNow()
{
    const QStringList clips = ClipSearch::collect(searchRoots(m_folder));
    QMutexLocker lock(&m_mutex);
    m_videoPathArr = clips;
    return clips;
}

void AVCHDFolder::searchAVCHDVideoforDelegate(AVCHDFolderDelegate* delegate)
{
    {
        QMutexLocker lock(&m_mutex);
        m_videoPathArr.clear();
    }
    // The captured shared pointer keeps the folder alive until delivery, even if its owner has
    // replaced it.
    std::shared_ptr<AVCHDFolder> self = shared_from_this();
    QPointer<QObject> receiver = dynamic_cast<QObject*>(delegate);
    const bool guarded = receiver != nullptr;
    QThreadPool::globalInstance()->start([self, delegate, receiver, guarded] {
        if (self->searchNow().isEmpty() || !delegate || (guarded && !receiver)) {
            return;
        }
        ClipSearch::deliverOnMainThread(receiver, [self, delegate] { delegate->searchLoadDiveceVideo(self); });
    });
}
