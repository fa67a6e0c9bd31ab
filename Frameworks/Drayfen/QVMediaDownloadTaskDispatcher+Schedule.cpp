/*
 * Decides which tasks run, and moves them between waiting, paused and cancelled. schedule fills
 * free slots on the main queue in list order, and the state changes here call it again when a slot
 * or a waiting task may have appeared. Stopping has two halves: stopWork records the reason and
 * asks the running work to end, and workStopped applies the new status, either at once or when the
 * tool reports its end. Removal skips the second half and tears the work, files, cookies and row
 * down directly. Work::stopping and Work::session link these steps to callbacks still under way.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/DownloadingStore.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

using namespace DrayfenConstants;
using namespace DispatcherWork;

// Counts queue tasks only. Sniffer tasks live in m_sniffers and take none of the m_maxTasks slots.
int QVMediaDownloadTaskDispatcher::runningCount() const
{
    int running = 0;
    for (const TaskPtr& task : m_tasks) {
        const MediaDownloadTaskStatus status = task->m_downloadStatus;
        if (status == MediaDownloadTaskAnalysing || status == MediaDownloadTaskDownloading ||
            status == MediaDownloadTaskCompleted) {
            ++running;
        }
    }
    return running;
}

void QVMediaDownloadTaskDispatcher::schedule()
{
    if (m_synchronized) {
        return;
    }
    // Once per turn of the event loop, after the caller has seen the task it added.
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weak = weak_from_this();
    // The constructor gets here through preferencesDidUpdate, before any shared_ptr owns the
    // object; there is nothing to lock later, and no task to start yet.
    if (weak.expired()) {
        return;
    }
    MainQueue::async([weak] {
        const auto self = weak.lock();
        if (!self || self->m_synchronized) {
            return;
        }
        int running = self->runningCount();
        // The loop walks a copy, so a start that changes m_tasks cannot disturb it. With a limit
        // of 3, two tasks running and three waiting, the first waiting one is started and the loop
        // then breaks.
        const TaskList queue = self->m_tasks;
        for (const TaskPtr& task : queue) {
            if (running >= self->m_maxTasks) {
                break;
            }
            const Work* work = self->m_work.count(task.get()) ? self->m_work.at(task.get()).get() : nullptr;
            // A waiting status does not prove the task idle. One whose work is still under way is
            // passed over, so it never gets a second run on top of the first.
            if (work != nullptr && work->kind != Work::Kind::None) {
                continue;
            }
            if (task->m_downloadStatus == MediaDownloadTaskWaitingForAnalysis) {
                self->startAnalysis(task);
                ++running;
            } else if (task->m_downloadStatus == MediaDownloadTaskWaitingForDownload) {
                self->startDownload(task);
                ++running;
            }
        }
    });
}

// The given order may be partial: unknown and repeated tasks are ignored, and tasks it leaves out
// follow in their old order. With A, B, C queued, the order C, X, C gives C, A, B. All rows are
// saved again because positions may have shifted.
void QVMediaDownloadTaskDispatcher::rearrange(const TaskList& order)
{
    TaskList arranged;
    for (const TaskPtr& task : order) {
        if (m_tasks.contains(task) && !arranged.contains(task)) {
            arranged.append(task);
        }
    }
    for (const TaskPtr& task : m_tasks) {
        if (!arranged.contains(task)) {
            arranged.append(task);
        }
    }
    m_tasks = arranged;
    for (const TaskPtr& task : m_tasks) {
        saveRow(task, true);
    }
    schedule();
}

// ---- state moves ----

void QVMediaDownloadTaskDispatcher::pauseTasks(const std::optional<TaskList>& tasks)
{
    // nullopt means the whole queue, while an empty list means no task. Sniffers are not touched
    // unless the caller passes them.
    for (const TaskPtr& task : tasks.value_or(m_tasks)) {
        if (task) {
            pauseTask(task);
        }
    }
}

void QVMediaDownloadTaskDispatcher::restartTasks(const std::optional<TaskList>& tasks)
{
    for (const TaskPtr& task : tasks.value_or(m_tasks)) {
        if (task) {
            resumeTask(task);
        }
    }
}

void QVMediaDownloadTaskDispatcher::cancelAllTasks()
{
    // Unlike pausing everything, this includes the sniffers.
    for (const TaskPtr& task : TaskList(m_tasks) + m_sniffers) {
        cancelTask(task);
    }
}

void QVMediaDownloadTaskDispatcher::pauseTask(const TaskPtr& task)
{
    switch (task->m_downloadStatus) {
    case MediaDownloadTaskWaitingForAnalysis:
    case MediaDownloadTaskAnalysing:
        stopWork(task, StopPause);
        break;
    case MediaDownloadTaskWaitingForDownload:
    case MediaDownloadTaskDownloading:
        // Observers hear of the pause before the work is asked to stop, and of its completion
        // later from workStopped.
        notify(task,
               [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadWillPause(t); });
        stopWork(task, StopPause);
        break;
    default:
        break;
    }
}

void QVMediaDownloadTaskDispatcher::resumeTask(const TaskPtr& task)
{
    requeue(task, MediaDownloadTaskAnalysisCancelled, MediaDownloadTaskPaused);
}

void QVMediaDownloadTaskDispatcher::retryTask(const TaskPtr& task)
{
    requeue(task, MediaDownloadTaskAnalysisFailed, MediaDownloadTaskDownloadFailed);
}

// Puts a task back into the waiting state that matches where it stopped; a status other than the
// two given leaves it untouched. For resumeTask, Paused becomes WaitingForDownload and
// AnalysisCancelled becomes WaitingForAnalysis.
void QVMediaDownloadTaskDispatcher::requeue(const TaskPtr& task, int32_t analysisState, int32_t downloadState)
{
    const int32_t status = task->m_downloadStatus;
    if (status != analysisState && status != downloadState) {
        return;
    }
    setStatus(task,
              status == downloadState ? MediaDownloadTaskWaitingForDownload : MediaDownloadTaskWaitingForAnalysis);
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidReset(t); });
    saveRow(task, true);
    schedule();
}

void QVMediaDownloadTaskDispatcher::cancelTask(const TaskPtr& task)
{
    switch (task->m_downloadStatus) {
    case MediaDownloadTaskWaitingForAnalysis:
    case MediaDownloadTaskAnalysing:
    case MediaDownloadTaskAnalysisFailed:
    case MediaDownloadTaskWaitingForDownload:
    case MediaDownloadTaskDownloading:
    case MediaDownloadTaskPaused:
    case MediaDownloadTaskDownloadFailed:
        stopWork(task, StopCancel);
        break;
    default:
        break;
    }
}

// Starts a stop for the given reason. With a tool or a direct transfer running, the task keeps its
// status for now, and the reason waits in work.stopping until the end is reported.
void QVMediaDownloadTaskDispatcher::stopWork(const TaskPtr& task, int reason)
{
    Work& work = workOf(task.get());
    work.stopping = reason;
    switch (work.kind) {
    case Work::Kind::Analysis:
        // An analysis keeps nothing: it ends at once.
        work.tool->kill();
        return;
    case Work::Kind::ToolDownload:
        work.tool->terminate(kKillAfterMs);
        return;
    case Work::Kind::DirectDownload:
        m_direct->stop(work.transferId);
        return;
    case Work::Kind::Preparing:
    case Work::Kind::Finishing:
    case Work::Kind::None:
        // These kinds have no process or transfer to wait for, so the stop completes here. The new
        // session voids a result that prepare may still deliver.
        ++work.session;
        work.kind = Work::Kind::None;
        workStopped(task);
        return;
    }
}

// Completes a stop. The reason is read and cleared first, so that it cannot colour the next run; a
// reason other than pause or cancel leaves status and row as they are.
void QVMediaDownloadTaskDispatcher::workStopped(const TaskPtr& task)
{
    Work& work = workOf(task.get());
    const int reason = work.stopping;
    work.stopping = StopNone;
    work.kind = Work::Kind::None;
    ++work.session;
    work.tool.reset();
    task->m_downloadSpeed = 0;
    const MediaDownloadTaskStatus status = task->m_downloadStatus;
    // Pause and cancel come to the same thing during analysis, since there is no partial result to
    // keep. Cancelling a failed analysis also ends as AnalysisCancelled, which resumeTask accepts.
    const bool analysing = status == MediaDownloadTaskWaitingForAnalysis || status == MediaDownloadTaskAnalysing ||
                           status == MediaDownloadTaskAnalysisFailed;
    if (reason == StopPause || reason == StopCancel) {
        if (analysing) {
            setStatus(task, MediaDownloadTaskAnalysisCancelled);
            logLine(task, QStringLiteral("Analysis cancelled."));
            notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
                o->mediaDownloadSniffingDidCanceled(t);
            });
        } else if (reason == StopPause) {
            // The last progress report may lag what the stopped transfer wrote: the pause shows
            // the bytes kept, where the resume will go on from.
            if (task->m_internals && !task->m_internals->segments.empty()) {
                int64_t kept = 0;
                for (const DirectSegment& segment : task->m_internals->segments) {
                    // Segments with 300 and 200 bytes done show 500, even if the last report said
                    // 450. A task without segments keeps its reported size.
                    kept += segment.done;
                }
                task->m_downloadedSize = kept;
            }
            setStatus(task, MediaDownloadTaskPaused);
            logLine(task, QStringLiteral("Paused at %1 bytes.").arg(task->m_downloadedSize));
            notify(task,
                   [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidPaused(t); });
        } else {
            // A cancelled download also ends as Paused, but with no files, no segments and size 0,
            // so resuming it starts from the beginning.
            dropPartialFiles(task);
            task->m_downloadedSize = 0;
            setStatus(task, MediaDownloadTaskPaused);
            logLine(task, QStringLiteral("Download cancelled; the partial files were removed."));
            notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
                o->mediaDownloadDownloadDidCanceled(t);
            });
        }
        // An analysis-only task is not part of the saved list, so it gets no row.
        if (!task->m_internals->analysisOnly) {
            saveRow(task, true);
        }
    }
    schedule();
}

void QVMediaDownloadTaskDispatcher::removeTasks(const std::optional<TaskList>& tasks)
{
    IM_LOG_ENTER_LEAVE();
    // The default is a joined copy of both lists, which dropTask can shrink during the loop. Tasks
    // that are null or in neither list are skipped, so a task listed twice is removed once.
    for (const TaskPtr& task : tasks.value_or(TaskList(m_tasks) + m_sniffers)) {
        if (!task || (!m_tasks.contains(task) && !m_sniffers.contains(task))) {
            continue;
        }
        if (m_delegate != nullptr && m_tasks.contains(task)) {
            m_delegate->mediaDownloadTaskWillbeRemoved(task);
        }
        Work& work = workOf(task.get());
        work.stopping = StopRemove;
        ++work.session;
        if (work.kind == Work::Kind::DirectDownload) {
            m_direct->stop(work.transferId);
        }
        // The tool ends first, so it cannot write into the folder once it is gone.
        work.tool.reset();
        dropPartialFiles(task);
        if (task->m_internals->hasCookies) {
            // The job takes a copy of the id, because the task may be gone by the time it runs.
            const QString guid = task->m_logFileID;
            QThreadPool::globalInstance()->start([guid] { AccountSource::clearTaskCookies(guid); });
        }
        dropTask(task);
    }
    schedule();
}

// The reference passed in must not be an element of m_tasks or m_sniffers itself: removeAll would
// destroy it while it is still needed below.
void QVMediaDownloadTaskDispatcher::dropTask(const TaskPtr& task)
{
    m_tasks.removeAll(task);
    m_sniffers.removeAll(task);
    if (m_store) {
        m_store->remove(task->m_logFileID);
    }
    // Destroying the work ends a process that still runs.
    m_work.erase(task.get());
}

void QVMediaDownloadTaskDispatcher::dropPartialFiles(const TaskPtr& task)
{
    DrayfenTaskInternals& internals = *task->m_internals;
    // Recursive removal is limited to folders whose own name starts with the partial prefix, so a
    // path pointing elsewhere is left alone. Clearing the segments goes with it, since they
    // describe bytes in the removed files.
    if (!internals.partialFolder.isEmpty() &&
        QFileInfo(internals.partialFolder).fileName().startsWith(kPartialPrefix)) {
        QDir(internals.partialFolder).removeRecursively();
    }
    internals.segments.clear();
}

QString QVMediaDownloadTaskDispatcher::partialFolderOf(const TaskPtr& task)
{
    DrayfenTaskInternals& internals = *task->m_internals;
    // The path is chosen once and kept, so a later change of the download directory does not part
    // a task from its partial files.
    if (internals.partialFolder.isEmpty()) {
        // Inside the download folder: the same file system, so finishing is a rename.
        internals.partialFolder = m_directory + QLatin1Char('/') + kPartialPrefix + task->m_logFileID;
    }
    // Done on each call, not just the first, as dropPartialFiles removes the folder but keeps its
    // path.
    AppPaths::makePrivateFolder(internals.partialFolder);
    return internals.partialFolder;
}
