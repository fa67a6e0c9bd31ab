/*
 * Fetches the media of a task, either straight from its address or by running the download tool.
 * The choice is made once prepare has answered, from what the analysis or a new probe says about
 * the link. Both routes report through progress and end in finishDownload or failDownload, and
 * they keep their running state in the task's Work. Transfer callbacks carry a session number, and
 * their results are dropped once that number no longer matches. While tasks are downloading, a
 * shared timer reports a speed of 0 for those that receive no bytes.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/CoreLog.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"
#include "Drayfen/YtdlpCommand.h"
#include "Drayfen/YtdlpOutput.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

using namespace DrayfenConstants;
using namespace DispatcherWork;

namespace {

// Limits how often observers are told and rows are saved; the task's own numbers are updated on
// each report.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// Used only with speedup on, a server that accepts ranges and a known size; otherwise there is one
// connection.
constexpr int kSpeedupConnections = 4;
constexpr int kHeartbeatMs = 1000;
// No new byte for this long: the download stands still, whatever speed was last measured.
constexpr auto kStalledAfter = std::chrono::milliseconds(2000);

} // namespace

// ---- downloads ----

void QVMediaDownloadTaskDispatcher::startDownload(const TaskPtr& task)
{
    DrayfenTaskInternals& internals = *task->m_internals;
    internals.unreadResumeData.clear();
    // Kept in a local, because the flag is cleared below and the choice to probe still needs it.
    const bool anew = internals.fetchAnew;
    if (anew) {
        // What arrived last time was no media file: resuming it would only bring the same bytes back.
        logLine(task, QStringLiteral("The last download was not a usable file: it is fetched again from the start."));
        dropPartialFiles(task);
        internals.fetchAnew = false;
        task->m_downloadedSize = 0;
    }
    setStatus(task, MediaDownloadTaskDownloading);
    Work& work = workOf(task.get());
    work.partsDone = 0;
    work.finishedFile.clear();
    // No real byte count equals -1, so even a first report of 0 bytes counts as a change. Together
    // with the time set below, this gives a new download the full two seconds before it counts as
    // stalled.
    work.lastBytes = -1;
    work.lastBytesAt = std::chrono::steady_clock::now();
    if (!m_heartbeat) {
        m_heartbeat = std::make_unique<QTimer>();
        m_heartbeat->setInterval(kHeartbeatMs);
        // The timer belongs to the dispatcher, so its callback holds only a weak pointer; a shared
        // one would keep the dispatcher alive through its own member.
        QObject::connect(m_heartbeat.get(), &QTimer::timeout, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->heartbeat();
            }
        });
    }
    // heartbeat stops the timer when nothing is downloading, so each start has to make sure it
    // runs.
    if (!m_heartbeat->isActive()) {
        m_heartbeat->start();
    }
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidStarted(t); });
    saveRow(task, true);
    // A file fetched anew is asked about anew: its size may have changed with it.
    const bool probe = anew || !internals.isDirect.has_value();
    prepare(task, probe, [this](const TaskPtr& task, Prepared prepared) {
        DrayfenTaskInternals& internals = *task->m_internals;
        // Without a probe, or when the link was not reached, the earlier verdict stands. If there
        // is none, the tool is used.
        if (prepared.headers && prepared.headers->reached) {
            internals.isDirect = DirectTransfers::isMediaFile(*prepared.headers, task->m_pageUrl);
            if (*internals.isDirect) {
                internals.downloadUrl =
                    prepared.headers->effectiveUrl.isEmpty() ? task->m_pageUrl : prepared.headers->effectiveUrl;
                internals.acceptsRanges = prepared.headers->acceptsRanges;
                task->m_mediaSize = std::max<int64_t>(prepared.headers->length, 0);
            }
        }
        if (internals.isDirect.value_or(false)) {
            downloadDirect(task, prepared);
        } else {
            downloadWithTool(task, prepared);
        }
    });
}

void QVMediaDownloadTaskDispatcher::downloadDirect(const TaskPtr& task, const Prepared& prepared)
{
    DrayfenTaskInternals& internals = *task->m_internals;
    // The extension may still be unknown here; it is then taken from the address, and the partial
    // file ends in "bin" if that gives none either.
    if (internals.mediaExtension.isEmpty()) {
        internals.mediaExtension = QFileInfo(QUrl(internals.downloadUrl).fileName()).suffix().toLower();
    }
    const QString folder = partialFolderOf(task);
    const QString partial = folder + QLatin1Char('/') + YtdlpCommand::kMediaBaseName + QLatin1Char('.') +
                            (internals.mediaExtension.isEmpty() ? QStringLiteral("bin") : internals.mediaExtension) +
                            QStringLiteral(".part");
    const QFileInfo partialInfo(partial);
    // Stored segments describe bytes in this file. Without it they would claim progress that is
    // not there and leave gaps in the result.
    if (!partialInfo.exists()) {
        internals.segments.clear();
    }
    if (internals.segments.empty()) {
        // Splitting needs a known size to divide and a server that can send ranges.
        const int connections = m_speedup && internals.acceptsRanges && task->m_mediaSize > 0 ? kSpeedupConnections : 1;
        internals.segments = DirectTransfers::split(task->m_mediaSize, connections);
    } else if (internals.segments.size() == 1 && internals.segments.front().start == 0) {
        // One stream: the file on disk says how far it got, also after a crash.
        DirectSegment& segment = internals.segments.front();
        // The count is capped at the segment's end: a file of 700 bytes with an end of 500 gives
        // 500. A negative end sets no limit. With several segments the file size cannot tell how
        // far each one got, so their stored counts are used as they are.
        segment.done = partialInfo.size();
        if (segment.end >= 0) {
            segment.done = std::min(segment.done, segment.end);
        }
    }
    if (!internals.acceptsRanges && std::any_of(internals.segments.begin(), internals.segments.end(),
                                                [](const DirectSegment& segment) { return segment.done > 0; })) {
        // Nothing of what arrived can be kept: the file starts again from nothing, so no byte of
        // the old one is left behind the new one's end.
        logLine(task, QStringLiteral("The server does not resume downloads: the file is fetched again from 0."));
        QFile::remove(partial);
        internals.segments = DirectTransfers::split(task->m_mediaSize, 1);
        task->m_downloadedSize = 0;
    }
    Work& work = workOf(task.get());
    work.kind = Work::Kind::DirectDownload;
    // logLine passes these to the log as secrets for as long as the task has this work.
    work.secrets = CoreLog::cookieSecrets(prepared.cookies);
    work.direct = std::make_shared<DirectShared>();
    // Copied into the callbacks below, so that a message from this transfer can be told from one
    // of a later run.
    const uint64_t session = work.session;
    DirectTransfers::Job job;
    job.url = internals.downloadUrl;
    job.path = partial;
    job.cookies = prepared.cookies;
    // The ETag is preferred as the mark of the file's version, with the modification time as the
    // fallback.
    job.validator = !internals.etag.isEmpty() ? internals.etag : internals.lastModified;
    job.segments = internals.segments;
    if (!m_direct) {
        m_direct = std::make_unique<DirectTransfers>();
    }
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weakSelf = weak_from_this();
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    const std::shared_ptr<DirectShared> shared = work.direct;
    // Gives the dispatcher and the task only if both are alive and the task's work still has this
    // session. Otherwise both pointers are null and the message is ignored. This is asked on the
    // main queue, at the moment the message is handled.
    const auto current = [weakSelf, weakTask,
                          session]() -> std::pair<std::shared_ptr<QVMediaDownloadTaskDispatcher>, TaskPtr> {
        auto self = weakSelf.lock();
        auto task = weakTask.lock();
        if (!self || !task || self->m_work.count(task.get()) == 0 || self->m_work.at(task.get())->session != session) {
            return {};
        }
        return {self, task};
    };
    logLine(task, QStringLiteral("Fetching %1 on %2 connection(s).").arg(job.url).arg(job.segments.size()));
    // The first callback reports progress, the second the end. Both put the segments into the
    // shared state under its mutex at once, then queue the changes to the task on the main queue.
    work.transferId = m_direct->start(
        std::move(job),
        [current, shared](int64_t downloaded, int64_t speed, const std::vector<DirectSegment>& segments) {
            {
                std::lock_guard lock(shared->mutex);
                shared->segments = segments;
                shared->valid = true;
            }
            MainQueue::async([current, downloaded, speed, segments] {
                auto [self, task] = current();
                if (self) {
                    task->m_internals->segments = segments;
                    // The total of 0 means unknown to progress, so the size found earlier stays.
                    self->progress(task, downloaded, 0, speed);
                }
            });
        },
        [current, shared, partial](const DirectTransfers::Outcome& outcome) {
            {
                std::lock_guard lock(shared->mutex);
                shared->segments = outcome.segments;
                shared->valid = true;
            }
            MainQueue::async([current, outcome, partial] {
                auto [self, task] = current();
                if (!self) {
                    return;
                }
                // Stored before the outcome is examined, so a stopped or failed transfer also
                // leaves its last segments for resuming.
                task->m_internals->segments = outcome.segments;
                Work& work = self->workOf(task.get());
                if (outcome.restartedFromZero) {
                    self->logLine(task, QStringLiteral("The server ignored the range asked for: the file was fetched "
                                                       "again from 0."));
                }
                // A stop goes first: a transfer that failed or completed while stopping is handled
                // as stopped.
                if (work.stopping != StopNone || outcome.stopped) {
                    self->workStopped(task);
                    return;
                }
                work.kind = Work::Kind::None;
                if (!outcome.ok) {
                    self->failDownload(task, outcome.error);
                    return;
                }
                self->finishDownload(task, partial);
            });
        });
}

void QVMediaDownloadTaskDispatcher::downloadWithTool(const TaskPtr& task, const Prepared& prepared)
{
    const QString refusal = toolRefusal();
    if (!refusal.isEmpty()) {
        workOf(task.get()).kind = Work::Kind::None;
        failDownload(task, refusal + QStringLiteral(" Only links to media files can be downloaded without it."));
        return;
    }
    DrayfenTaskInternals& internals = *task->m_internals;
    // The task's own quality counts only when it is set and above 0; otherwise the general setting
    // applies.
    const int32_t quality = task->m_expectMediaQuality != kNoExpectMediaQuality && task->m_expectMediaQuality > 0
                                ? task->m_expectMediaQuality
                                : m_desiredResolution;
    internals.formatSelector = YtdlpCommand::formatSelector(task->m_downloadContent, quality, internals.container);
    YtdlpCommand::DownloadRequest request;
    request.url = task->m_pageUrl;
    request.folder = partialFolderOf(task);
    // An ffmpeg that is refused is passed as an empty path; the download is still started.
    request.ffmpeg = DrayfenPaths::toolRefusal(m_ffmpeg).isEmpty() ? m_ffmpeg : QString();
    request.formatSelector = internals.formatSelector;
    request.container = internals.container.isEmpty() ? QStringLiteral("mp4") : internals.container;
    request.contents = task->m_downloadContent;
    request.subtitleCode = internals.subtitleCode;
    request.automaticCaptions = m_subtitleCaptions;
    request.speedup = m_speedup;
    request.resume = true;
    runTool(task, prepared, int(Work::Kind::ToolDownload),
            [request](const TaskPtr&, const YtdlpCommand::Credentials& credentials) {
                YtdlpCommand::DownloadRequest withCredentials = request;
                withCredentials.credentials = credentials;
                return YtdlpCommand::downloadArguments(withCredentials);
            });
}

// Consumes the whole lines in the buffer and leaves an unfinished one for the next call. From
// "a\nb" it handles "a" and keeps "b".
void QVMediaDownloadTaskDispatcher::toolOutput(const TaskPtr& task)
{
    Work& work = workOf(task.get());
    qsizetype end = 0;
    while ((end = work.output.indexOf('\n')) >= 0) {
        // Decoding a line at a time keeps a character of several bytes from being cut at the edge
        // of a read. Trimming also removes a carriage return.
        const QString line = QString::fromUtf8(work.output.left(end)).trimmed();
        work.output.remove(0, end + 1);
        if (const auto step = YtdlpOutput::parseProgress(line)) {
            // With a finished video of 80 bytes and audio at 5 of 10, this gives 85 of 90. An
            // unknown total stays 0 rather than becoming 80.
            const int64_t downloaded = work.partsDone + step->downloaded;
            const int64_t total = step->total > 0 ? work.partsDone + step->total : 0;
            // Added after the sums above, so the part that has just finished is not counted twice.
            // The larger number is taken, so a part without a total still counts with what it
            // downloaded.
            if (step->finished) {
                // A video and its audio come one after the other.
                work.partsDone += std::max(step->downloaded, step->total);
            }
            progress(task, downloaded, total, step->speed);
            continue;
        }
        const QString file = YtdlpOutput::parseFinishedFile(line);
        if (!file.isEmpty()) {
            // If several files are reported, the last one is kept.
            work.finishedFile = file;
            continue;
        }
        if (!line.isEmpty()) {
            logLine(task, line);
        }
    }
}

void QVMediaDownloadTaskDispatcher::progress(const TaskPtr& task, int64_t downloaded, int64_t total, int64_t speed)
{
    // Reports can arrive after the status has moved on; they must not change the numbers of such a
    // task.
    if (task->m_downloadStatus != MediaDownloadTaskDownloading) {
        return;
    }
    task->m_downloadedSize = downloaded;
    if (total > 0) {
        task->m_mediaSize = total;
    }
    Work& work = workOf(task.get());
    const auto now = std::chrono::steady_clock::now();
    // A changed count restarts the stall clock. If it stays the same for 2000 ms, the reported
    // speed is replaced by 0.
    if (downloaded != work.lastBytes) {
        work.lastBytes = downloaded;
        work.lastBytesAt = now;
    } else if (now - work.lastBytesAt >= kStalledAfter) {
        speed = 0;
    }
    task->m_downloadSpeed = speed;
    // A report 100 ms after the last message stops here, with the task's fields already up to
    // date.
    if (now - work.lastProgress < kProgressInterval) {
        return;
    }
    work.lastProgress = now;
    notify(task, [speed](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
        o->mediaDownloadDownloadingWithSpeed(t, speed);
    });
    saveRow(task, false);
}

void QVMediaDownloadTaskDispatcher::heartbeat()
{
    const auto now = std::chrono::steady_clock::now();
    bool downloading = false;
    // Goes over a copy, so the loop does not depend on the list staying unchanged.
    for (const TaskPtr& task : TaskList(m_tasks)) {
        if (task->m_downloadStatus != MediaDownloadTaskDownloading || m_work.count(task.get()) == 0) {
            continue;
        }
        // Set before the test for a transfer: a task that is still being prepared has nothing to
        // report but must keep the timer running.
        downloading = true;
        Work& work = *m_work.at(task.get());
        const bool transferring = work.kind == Work::Kind::ToolDownload || work.kind == Work::Kind::DirectDownload;
        if (!transferring || now - work.lastBytesAt < kStalledAfter) {
            continue;
        }
        task->m_downloadSpeed = 0;
        // Counts as a message, so progress does not send another one right behind it. A task that
        // stays stalled is reported on each tick, about once a second.
        work.lastProgress = now;
        notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
            o->mediaDownloadDownloadingWithSpeed(t, 0);
        });
    }
    if (!downloading) {
        m_heartbeat->stop();
    }
}

void QVMediaDownloadTaskDispatcher::downloadFinished(const TaskPtr& task, int exitCode, bool crashed)
{
    Work& work = workOf(task.get());
    // The tool's last line may lack a line break, and toolOutput would leave it unread. An extra
    // empty line does no harm, since empty lines are skipped.
    work.output += '\n';
    toolOutput(task);
    // Read after the last output has been parsed and before toolEnded is called.
    const QString file = work.finishedFile;
    const std::optional<QStringList> errors = toolEnded(task);
    if (!errors) {
        return;
    }
    if (crashed || exitCode != 0) {
        const QString detail = YtdlpOutput::errorSentence(*errors);
        failDownload(
            task,
            detail.isEmpty()
                ? QStringLiteral("The download tool ended with %1; the partial files are kept for Retry.").arg(exitCode)
                : QStringLiteral("The download failed: %1 The partial files are kept for Retry.").arg(detail));
        return;
    }
    // An exit code of 0 is not enough: a path must have been reported and a file must exist there.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        failDownload(task, QStringLiteral("The download tool reported success but left no file."));
        return;
    }
    finishDownload(task, file);
}

// The common end of failed downloads, also when a fetched file cannot be put in place. Partial
// files are not removed here, so a later start can resume them. The status is set before the row
// is saved and schedule is called.
void QVMediaDownloadTaskDispatcher::failDownload(const TaskPtr& task, const QString& error)
{
    workOf(task.get()).kind = Work::Kind::None;
    task->m_downloadSpeed = 0;
    setStatus(task, MediaDownloadTaskDownloadFailed);
    logLine(task, QStringLiteral("Download failed: %1").arg(error));
    IM_Logger::share().logInfo("Drayfen: download failed (%s)", qUtf8Printable(task->m_logFileID));
    notify(task, [error](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
        o->mediaDownloadDownloadDidFailed(t, error);
    });
    saveRow(task, true);
    schedule();
}
