/*
 * Connects the tasks with their observers, their log and the stored table. Changes reach observers
 * through queued messages, and saveRow writes a snapshot of a task that is in the list. Loading
 * goes the other way: it rebuilds the tasks from the rows, turns interrupted states into ones that
 * can be started again, restores the order of the queue and then calls schedule.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/CoreLog.h"
#include "Drayfen/DownloadingStore.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <utility>
#include <vector>

using namespace DrayfenConstants;
using namespace DispatcherWork;

// ---- messages, rows and logs ----

void QVMediaDownloadTaskDispatcher::setStatus(const TaskPtr& task, int32_t status)
{
    // Neither notifies nor saves; callers do both themselves where needed.
    task->m_downloadStatus = MediaDownloadTaskStatus(status);
}

void QVMediaDownloadTaskDispatcher::notify(
    const TaskPtr& task, std::function<void(MediaDownloadTaskObserver*, QVMediaDownloadTask*)> message)
{
    // Queued, so a message never reaches an observer inside the call that caused it, and in the
    // order the changes happened.
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    MainQueue::async([weakTask, message] {
        const auto task = weakTask.lock();
        if (!task) {
            return;
        }
        // A copy, so observers may add or remove themselves while being called. One added during
        // this delivery does not get this message.
        const QList<MediaDownloadTaskObserver*> observers = task->m_observers;
        for (MediaDownloadTaskObserver* observer : observers) {
            // One removed by an earlier observer of this delivery is not called.
            if (task->m_observers.contains(observer)) {
                message(observer, task.get());
            }
        }
    });
}

DownloadingRow QVMediaDownloadTaskDispatcher::rowOf(const TaskPtr& task) const
{
    // The position is written into a copy, so making a row leaves the task unchanged.
    DrayfenTaskInternals internals = *task->m_internals;
    // A task that is not in the list gives -1, which is stored as 0.
    internals.queuePosition = int32_t(std::max<qsizetype>(m_tasks.indexOf(task), 0));
    DownloadingRow row;
    row.guid = task->m_logFileID;
    row.pageUrl = task->m_pageUrl;
    row.downUrl = internals.downloadUrl;
    row.title = task->m_mediaTitle;
    row.filePath = task->m_targetFileName;
    row.thumbnailPath = task->m_mediaThumbnail;
    row.webIconPath = task->m_mediaIcon;
    // State that could not be read at loading is written back as it was, until a new analysis or
    // download clears it.
    row.resumeData = !internals.unreadResumeData.isEmpty()
                         ? internals.unreadResumeData
                         : internals.resumeData(task->m_playlistName, task->m_playlistUUID, task->m_indexInPlaylist);
    row.status = task->m_downloadStatus;
    row.size = task->m_mediaSize;
    row.downloadSize = task->m_downloadedSize;
    row.addDate = DownloadingStore::dateText(internals.addDate.toSecsSinceEpoch());
    row.resolution = task->m_expectMediaQuality;
    row.urlType = task->m_downloadContent;
    row.subtitlePath = task->m_mediaSubtitle;
    // Looks at the audio and video bits alone: audio gives 1, audio with video gives 0, and a
    // subtitle bit changes neither.
    row.onlyAudio = (task->m_downloadContent & (kContentAudio | kContentVideo)) == kContentAudio ? 1 : 0;
    return row;
}

void QVMediaDownloadTaskDispatcher::saveRow(const TaskPtr& task, bool urgent)
{
    // The list test keeps a late report from writing back the row of a task that has left the
    // list.
    if (m_store && !task->m_internals->analysisOnly && m_tasks.contains(task)) {
        m_store->save(rowOf(task), urgent);
    }
}

void QVMediaDownloadTaskDispatcher::logLine(const TaskPtr& task, const QString& line)
{
    CoreLog log(task->m_logFileID);
    QStringList secrets = CoreLog::cookieSecrets(task->m_internals->cookies);
    // Cookies used by the current work can differ from those stored with the task, so both sets
    // are given to the log.
    if (m_work.count(task.get()) != 0) {
        secrets += m_work.at(task.get())->secrets;
    }
    log.setSecrets(secrets);
    log.append(line);
}

// ---- the table ----

bool QVMediaDownloadTaskDispatcher::loadMediaDownloadTasksCompatibleDatabase(const QString& path)
{
    IM_LOG_ENTER_LEAVE();
    // A second call keeps the loaded list and returns true, whatever the path. After a failed open
    // the store is null, so another call can try again.
    if (m_store) {
        IM_Logger::share().logInfo("Drayfen: the download list is loaded already");
        return true;
    }
    QString error;
    m_store = DownloadingStore::open(path, &error);
    if (!m_store) {
        IM_Logger::share().logError("Drayfen: %s", qUtf8Printable(error));
        return false;
    }
    // Holds each task with its stored position until all rows have been read, as they may come in
    // another order.
    std::vector<std::pair<int32_t, TaskPtr>> loaded;
    for (const DownloadingRow& row : m_store->loadAll()) {
        TaskPtr task(new QVMediaDownloadTask);
        task->m_dispatcher = weak_from_this();
        task->m_logFileID = row.guid;
        task->m_pageUrl = row.pageUrl;
        task->m_mediaTitle = row.title;
        task->m_targetFileName = row.filePath;
        task->m_mediaThumbnail = row.thumbnailPath;
        task->m_mediaIcon = row.webIconPath;
        task->m_mediaSize = row.size;
        task->m_downloadedSize = row.downloadSize;
        task->m_expectMediaQuality = row.resolution;
        task->m_downloadContent = row.urlType;
        task->m_mediaSubtitle = row.subtitlePath;
        int32_t status = row.status;
        const auto resume = DrayfenTaskInternals::fromResumeData(row.resumeData);
        if (resume) {
            *task->m_internals = resume->first;
            task->m_playlistName = resume->second.name;
            task->m_playlistUUID = resume->second.uuid;
            task->m_indexInPlaylist = resume->second.index;
        } else {
            // Kept and shown as failed: Retry starts it again; dropping it would lose the link.
            IM_Logger::share().logError("Drayfen: a stored download could not be read back and is shown as failed (%s)",
                                        qUtf8Printable(row.guid));
            logLine(task, QStringLiteral("The stored state of this download could not be read; it was loaded as "
                                         "failed."));
            status = MediaDownloadTaskDownloadFailed;
            task->m_internals->unreadResumeData = row.resumeData;
        }
        // The pattern is 19 characters long, so anything behind the seconds is cut off before
        // parsing.
        task->m_internals->addDate = QDateTime::fromString(row.addDate.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The text was read as local time; this declares the same clock time to be UTC without
        // shifting it.
        task->m_internals->addDate.setTimeZone(QTimeZone::utc());
        if (!task->m_internals->addDate.isValid()) {
            task->m_internals->addDate = QDateTime::currentDateTimeUtc();
        }
        // No work survives a restart, so a state that stood for running work goes back to a
        // waiting or paused one.
        switch (status) {
        case MediaDownloadTaskAnalysing:
            status = MediaDownloadTaskWaitingForAnalysis;
            break;
        case MediaDownloadTaskDownloading:
        // The bytes had arrived but the file was not yet in its place, so the task goes through
        // the download step again.
        case MediaDownloadTaskCompleted:
            status = m_autoResume ? MediaDownloadTaskWaitingForDownload : MediaDownloadTaskPaused;
            break;
        default:
            // A number outside the known range is shown as failed; other states are kept.
            if (status < MediaDownloadTaskWaitingForAnalysis || status > MediaDownloadTaskFinished) {
                status = MediaDownloadTaskDownloadFailed;
            }
            break;
        }
        task->m_downloadStatus = MediaDownloadTaskStatus(status);
        loaded.emplace_back(task->m_internals->queuePosition, task);
    }
    // Tasks with equal positions keep the order in which the store returned them.
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, task] : loaded) {
        m_tasks.append(task);
    }
    // A separate pass, because saveRow needs the task in the list and stores its index there.
    // Positions 0, 3 and 7 are thus saved as 0, 1 and 2.
    for (const TaskPtr& task : m_tasks) {
        saveRow(task, true);
        if (m_delegate != nullptr) {
            m_delegate->mediaDownloadTaskDidLoad(task);
        }
    }
    schedule();
    return true;
}
