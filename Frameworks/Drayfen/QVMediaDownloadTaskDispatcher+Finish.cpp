/*
 * Moves a fetched file to its final place and closes the task. The placing runs on a pool thread,
 * which works from a copied request, and its result is applied to the task on the main queue.
 * There the task either goes to failDownload or becomes finished, leaves the dispatcher and is
 * announced first to its observers, then to the delegate.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/FinishedFile.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"

#include "Platform/MainQueue.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>

#include <atomic>

using namespace DrayfenConstants;
using namespace DispatcherWork;

// ---- finishing ----

void QVMediaDownloadTaskDispatcher::finishDownload(const TaskPtr& task, const QString& file)
{
    // Completed means that the bytes have arrived; Finished follows once the file is in its place.
    setStatus(task, MediaDownloadTaskCompleted);
    task->m_downloadSpeed = 0;
    if (task->m_mediaSize > 0) {
        task->m_downloadedSize = task->m_mediaSize;
    }
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidCompleted(t); });
    saveRow(task, true);
    Work& work = workOf(task.get());
    work.kind = Work::Kind::Finishing;
    // The new number makes messages still queued from the transfer stale, and marks this job for
    // the check below.
    const uint64_t session = ++work.session;
    const DrayfenTaskInternals& internals = *task->m_internals;
    FinishedFile::Request request;
    request.file = file;
    request.folder = m_directory;
    request.partialFolder = internals.partialFolder;
    request.name = DrayfenPaths::fileNameFromTitle(task->m_mediaTitle);
    request.extension = QFileInfo(file).suffix().toLower();
    // For "media.mp4.part" the suffix is "part", so it is cut off and "mp4" is taken from the
    // rest.
    if (request.extension == QLatin1String("part")) {
        request.extension = QFileInfo(QFileInfo(file).completeBaseName()).suffix().toLower();
    }
    request.logFileID = task->m_logFileID;
    request.thumbnailUrl = internals.thumbnailUrl;
    request.pageUrl = QUrl(task->m_pageUrl);
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weakSelf = weak_from_this();
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    const std::shared_ptr<std::atomic<int>> jobs = m_jobs;
    // Counted before the job is queued and released on the pool thread. The job shares ownership
    // of the counter, so it stays valid even if the dispatcher is gone.
    ++*jobs;
    QThreadPool::globalInstance()->start([=] {
        const FinishedFile::Result result = FinishedFile::place(request);
        --*jobs;
        MainQueue::async([=] {
            const auto self = weakSelf.lock();
            const auto task = weakTask.lock();
            // The result is left unused if the dispatcher is synchronized or gone, or if the task
            // has been released, has lost its work or has begun another session.
            if (!self || !task || self->m_synchronized || self->m_work.count(task.get()) == 0 ||
                self->m_work.at(task.get())->session != session) {
                return;
            }
            self->workOf(task.get()).kind = Work::Kind::None;
            if (!result.error.isEmpty()) {
                // The bytes stay for a look at them, but Retry must not check them again.
                task->m_internals->fetchAnew = result.refused;
                self->failDownload(task, result.error);
                return;
            }
            task->m_targetFileName = result.path;
            task->m_mediaSubtitle = result.subtitle;
            task->m_mediaThumbnail = result.thumbnail;
            task->m_mediaIcon = result.icon;
            // The size on disk replaces the sizes reported during the download.
            task->m_downloadedSize = QFileInfo(result.path).size();
            task->m_mediaSize = task->m_downloadedSize;
            self->setStatus(task, MediaDownloadTaskFinished);
            self->logLine(task, QStringLiteral("Finished: %1").arg(result.path));
            self->dropPartialFiles(task);
            self->dropTask(task);
            // notify holds the task only weakly, but the delegate's message queued below owns it,
            // so the task lives until both have been delivered.
            self->notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
                o->mediaDownloadDownloadDidFinished(t);
            });
            // After the observers' message, so the list sees the row finished before it goes.
            MainQueue::async([weakSelf, task] {
                const auto self = weakSelf.lock();
                if (self && self->m_delegate != nullptr) {
                    self->m_delegate->mediaDownloadTaskDidFinished(task);
                }
            });
            self->schedule();
        });
    });
}
