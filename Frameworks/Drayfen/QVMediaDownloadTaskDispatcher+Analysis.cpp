/*
 * Turns a task's page link into a title, a size and a choice of qualities, and leaves the task
 * waiting for download. The link itself is asked about first: when it answers as a media file, the
 * headers supply everything, otherwise the download tool is run and its output parsed when it
 * ends. Both routes meet in completeAnalysis, and failures end in failAnalysis; each resets the
 * kind of work, sets the status, queues the messages and calls schedule. A playlist leaves by a
 * third way, in which the task is replaced by one task for each entry. Tasks marked analysisOnly
 * take the same path but leave no row in the table.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"
#include "Drayfen/QVMediaSniffingResult.h"
#include "Drayfen/YtdlpCommand.h"
#include "Drayfen/YtdlpOutput.h"

#include "Basterra/IM_Logger.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

using namespace DrayfenConstants;
using namespace DispatcherWork;

// ---- analysis ----

void QVMediaDownloadTaskDispatcher::startAnalysis(const TaskPtr& task)
{
    // rowOf writes these bytes back instead of the current state for as long as they are there, so
    // they have to go before the saveRow below.
    task->m_internals->unreadResumeData.clear();
    setStatus(task, MediaDownloadTaskAnalysing);
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingDidStarted(t); });
    notify(task,
           [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingInProgress(t, 0); });
    if (!task->m_internals->analysisOnly) {
        saveRow(task, true);
    }
    logLine(task, QStringLiteral("Analysing %1").arg(task->m_pageUrl));
    // The second argument asks for the link to be probed. The rest runs once that answer is in,
    // and takes the direct route only if the link was reached and looks like a media file.
    prepare(task, true, [this](const TaskPtr& task, Prepared prepared) {
        DrayfenTaskInternals& internals = *task->m_internals;
        if (prepared.headers && prepared.headers->reached &&
            DirectTransfers::isMediaFile(*prepared.headers, task->m_pageUrl)) {
            const DirectTransfers::Headers& headers = *prepared.headers;
            internals.isDirect = true;
            internals.downloadUrl = headers.effectiveUrl.isEmpty() ? task->m_pageUrl : headers.effectiveUrl;
            internals.acceptsRanges = headers.acceptsRanges;
            internals.etag = headers.etag;
            internals.lastModified = headers.lastModified;
            // The name the server gave comes first, then the last part of the address. From
            // "clip.final.MP4" the lines below take the extension "mp4" and the title
            // "clip.final".
            const QString name =
                !headers.fileName.isEmpty() ? headers.fileName : QUrl(internals.downloadUrl).fileName();
            const QFileInfo file(name);
            internals.mediaExtension = file.suffix().toLower();
            // A title the task already has is kept here; the tool's route replaces it.
            if (task->m_mediaTitle.isEmpty()) {
                task->m_mediaTitle = file.completeBaseName();
            }
            // A negative length becomes 0, which the download code treats as an unknown size.
            task->m_mediaSize = std::max<int64_t>(headers.length, 0);
            QVMediaSniffingResult result;
            result.setMediaTitle(task->m_mediaTitle);
            result.setDuration(internals.duration);
            result.setCandidateMedias({QVMediaSniffingCandidate(
                0, QVMediaSniffingCandidate::fourCCFromExtension(internals.mediaExtension), task->m_mediaSize)});
            task->m_sniffingResult = result;
            logLine(task, QStringLiteral("A media file (%1, %2 bytes, ranges %3): fetched directly.")
                              .arg(headers.contentType)
                              .arg(headers.length)
                              .arg(headers.acceptsRanges ? QStringLiteral("yes") : QStringLiteral("no")));
            completeAnalysis(task);
            return;
        }
        // Also set when the link could not be reached. startDownload then finds a value here and
        // does not probe again, unless the file has to be fetched anew.
        internals.isDirect = false;
        if (prepared.headers && !prepared.headers->reached) {
            logLine(task, prepared.headers->error);
        }
        analyseWithTool(task, prepared);
    });
}

void QVMediaDownloadTaskDispatcher::analyseWithTool(const TaskPtr& task, const Prepared& prepared)
{
    // An empty refusal means the tool can be used. Otherwise the task fails here, since the direct
    // route has already been ruled out.
    const QString refusal = toolRefusal();
    if (!refusal.isEmpty()) {
        failAnalysis(task, refusal + QStringLiteral(" Only links to media files can be downloaded without it."));
        return;
    }
    const bool playlist = (task->m_downloadContent & kContentPlaylist) != 0;
    runTool(task, prepared, int(Work::Kind::Analysis),
            [playlist](const TaskPtr& task, const YtdlpCommand::Credentials& credentials) {
                return YtdlpCommand::analysisArguments(task->m_pageUrl, playlist, credentials);
            });
}

void QVMediaDownloadTaskDispatcher::analysisFinished(const TaskPtr& task, int exitCode, bool crashed)
{
    // Copied before toolEnded, so the parsing below does not depend on what that call leaves in
    // the work.
    const QByteArray output = workOf(task.get()).output;
    const std::optional<QStringList> errors = toolEnded(task);
    // No value means this end of the tool calls for nothing more: the task is neither completed
    // nor failed here.
    if (!errors) {
        return;
    }
    if (crashed || exitCode != 0) {
        const QString detail = YtdlpOutput::errorSentence(*errors);
        failAnalysis(task,
                     detail.isEmpty()
                         ? QStringLiteral("The page could not be analysed (the tool ended with %1).").arg(exitCode)
                         : QStringLiteral("The page could not be analysed: %1").arg(detail));
        return;
    }
    const std::optional<YtdlpOutput::Analysis> analysis = YtdlpOutput::parseAnalysis(output, m_subtitleCaptions);
    if (!analysis) {
        failAnalysis(task,
                     QStringLiteral("The page could not be analysed: the download tool gave no readable answer."));
        return;
    }
    DrayfenTaskInternals& internals = *task->m_internals;
    // Splitting needs all four: the task asked for a playlist, the tool found one, it has entries,
    // and the task is not analysisOnly. If one is missing, the answer is handled as a single
    // video.
    if ((task->m_downloadContent & kContentPlaylist) != 0 && analysis->isPlaylist && !analysis->entries.isEmpty() &&
        !internals.analysisOnly) {
        QList<QVariantMap> entries;
        for (const YtdlpOutput::PlaylistEntry& entry : analysis->entries) {
            entries.append({{kEntryTitle, entry.title},
                            {kEntryDuration, qlonglong(entry.duration)},
                            {kEntryPageUrl, entry.pageUrl}});
        }
        splitPlaylist(task, analysis->playlistTitle, entries);
        return;
    }
    // A playlist link that holds one video is that video.
    task->m_downloadContent = normalisedContents(task->m_downloadContent & ~kContentPlaylist);
    task->m_sniffingResult = analysis->result;
    // An empty title from the tool leaves the present one in place.
    if (!analysis->result.mediaTitle().isEmpty()) {
        task->m_mediaTitle = analysis->result.mediaTitle();
    }
    internals.duration = analysis->result.duration();
    internals.thumbnailUrl = analysis->thumbnailUrl;
    internals.mediaExtension = analysis->extension;
    completeAnalysis(task);
}

// Fills in the expected quality, size and subtitle match from the sniffing result. Without a
// result it changes nothing.
void QVMediaDownloadTaskDispatcher::applyChoice(const TaskPtr& task)
{
    if (!task->m_sniffingResult) {
        return;
    }
    const DrayfenTaskInternals& internals = *task->m_internals;
    // What the chosen quality will fetch: the best candidate at or below it.
    const int32_t wanted =
        task->m_expectMediaQuality != kNoExpectMediaQuality ? task->m_expectMediaQuality : m_desiredResolution;
    // With candidates 360, 720 and 1080 and a wanted quality of 900, 720 is taken. Between equals
    // the first one stays, because the comparison is strict. If all lie above the wanted quality,
    // the pointer stays null and the task keeps its quality and size.
    const QVMediaSniffingCandidate* best = nullptr;
    for (const QVMediaSniffingCandidate& candidate : task->m_sniffingResult->candidateMedias()) {
        if (candidate.mediaQuality() <= wanted && (!best || candidate.mediaQuality() > best->mediaQuality())) {
            best = &candidate;
        }
    }
    if (best != nullptr) {
        task->m_mediaQuality = best->mediaQuality();
        // A candidate without a known size must not wipe out a size found earlier.
        if (best->fileSize() > 0) {
            task->m_mediaSize = best->fileSize();
        }
    }
    task->m_matchSubtitle = (task->m_downloadContent & kContentSubtitle) != 0 && !internals.subtitleCode.isEmpty() &&
                            internals.subtitleCode != kSubtitleNone &&
                            task->m_sniffingResult->candidateSubtitles().contains(internals.subtitleCode);
}

void QVMediaDownloadTaskDispatcher::completeAnalysis(const TaskPtr& task)
{
    workOf(task.get()).kind = Work::Kind::None;
    const DrayfenTaskInternals& internals = *task->m_internals;
    // Runs before saveRow, so the stored row holds the chosen quality and size.
    applyChoice(task);
    setStatus(task, MediaDownloadTaskWaitingForDownload);
    logLine(task, QStringLiteral("Analysis done: \"%1\".").arg(task->m_mediaTitle));
    notify(task,
           [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingInProgress(t, 100); });
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingDidCompleted(t); });
    if (!internals.analysisOnly) {
        saveRow(task, true);
    }
    // Comes last, when the task already has its waiting status and no work of its own.
    schedule();
}

void QVMediaDownloadTaskDispatcher::failAnalysis(const TaskPtr& task, const QString& error)
{
    workOf(task.get()).kind = Work::Kind::None;
    setStatus(task, MediaDownloadTaskAnalysisFailed);
    logLine(task, QStringLiteral("Analysis failed: %1").arg(error));
    IM_Logger::share().logInfo("Drayfen: analysis failed (%s)", qUtf8Printable(task->m_logFileID));
    // The error is copied into the message, which runs from the main queue after this call has
    // returned.
    notify(task, [error](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
        o->mediaDownloadSniffingDidFailed(t, error);
    });
    if (!task->m_internals->analysisOnly) {
        saveRow(task, true);
    }
    schedule();
}

void QVMediaDownloadTaskDispatcher::splitPlaylist(const TaskPtr& task, const QString& playlistTitle,
                                                  const QList<QVariantMap>& entries)
{
    const QVariantMap params = task->m_internals->params;
    // The delegate can veto the split, which fails the task. Without a delegate the playlist is
    // opened.
    if (m_delegate != nullptr && !m_delegate->isPlaylistCouldAnalyst(task->m_pageUrl, params)) {
        failAnalysis(task, QStringLiteral("The playlist was not opened."));
        return;
    }
    QVariantMap entryParams = params;
    // The playlist bit is removed, so an entry is not taken for a playlist and split again.
    entryParams[kParamContents] = normalisedContents(task->m_downloadContent & ~kContentPlaylist);
    if (!task->m_internals->cookies.isEmpty()) {
        entryParams[kParamCookies] = task->m_internals->cookies;
    }
    // Read while the task is still in the list; the entries take over its place.
    const qsizetype position = m_tasks.indexOf(task);
    const TaskList added =
        makePlaylistTasks(entries, playlistTitle.isEmpty() ? task->m_pageUrl : playlistTitle, entryParams);
    for (const TaskPtr& member : added) {
        member->m_browser = task->m_browser;
    }
    logLine(task, QStringLiteral("A playlist of %1 videos.").arg(added.size()));
    if (m_delegate != nullptr) {
        m_delegate->mediaDownloadTaskWillbeRemoved(task);
    }
    dropTask(task);
    for (qsizetype i = 0; i < added.size(); ++i) {
        // A task at position 2 with three entries puts them at 2, 3 and 4. A position of -1 counts
        // as 0, and the upper bound keeps the index within the list.
        m_tasks.insert(std::min<qsizetype>(std::max<qsizetype>(position, 0) + i, m_tasks.size()), added[i]);
        // Has to follow the insertion: saveRow ignores a task that is not in the list, and the row
        // stores the position found there.
        saveRow(added[i], true);
    }
    if (m_delegate != nullptr && !added.isEmpty()) {
        m_delegate->mediaDownloadTasksDidAdd(added);
    }
    schedule();
}
