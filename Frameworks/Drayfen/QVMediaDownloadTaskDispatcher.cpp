/*
 * Sets up the dispatcher, takes links and preferences in, and shuts everything down in order. A
 * link passes userSelectedContentOfURL, becomes a task in makeTask and joins either the queue,
 * where schedule picks it up, or the sniffers, whose analysis starts at once;
 * snifferTaskStartDownload later moves a sniffer into the queue. Each task's running state sits in
 * m_work, keyed by the raw task pointer, while the two lists own the tasks. synchronize ends the
 * work, copies back transfer progress, saves the rows and closes the store; after it no new work
 * is scheduled.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/AccountSource.h"
#include "Drayfen/DownloadingStore.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"
#include "Drayfen/YtdlpCommand.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

using namespace DrayfenConstants;
using namespace DispatcherWork;

namespace {

// The whole budget of synchronize, shared by all its waits; the reserve below is the part of it
// kept for the store.
constexpr int kSynchronizeMs = 5000;
constexpr int kFlushReserveMs = 1000;

} // namespace

QString DispatcherWork::hostOf(const QString& url)
{
    return QUrl(url).host();
}

// Makes sure there is something to download: if neither video nor audio is set, video is added.
// Other bits are kept, so audio alone stays audio alone.
int32_t DispatcherWork::normalisedContents(int32_t contents)
{
    if ((contents & (kContentVideo | kContentAudio)) == 0) {
        contents |= kContentVideo;
    }
    return contents;
}

QVMediaDownloadTaskDispatcher::QVMediaDownloadTaskDispatcher(const QVariantMap& preference)
    : m_maxTasks(kDefaultMaxTasks), m_desiredResolution(kDefaultResolution)
{
    // applicationDirPath needs an application object; without one, the tools are looked for in the
    // current folder.
    const QString beside =
        QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    m_nimbrel = preference.value(kPrefNimbrel).toString();
    if (m_nimbrel.isEmpty()) {
        m_nimbrel = beside + QStringLiteral("/NimbrelCmd");
    }
    m_ffmpeg = preference.value(kPrefFFmpeg).toString();
    if (m_ffmpeg.isEmpty()) {
        m_ffmpeg = beside + QStringLiteral("/ffmpeg");
    }
    m_bundleId = preference.value(kPrefClientBundleId).toString();
    m_directory = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (m_directory.isEmpty()) {
        m_directory = QDir::homePath();
    }
    // Runs last, so given preferences override the defaults above. Its call to schedule does
    // nothing yet, because no shared_ptr owns the object during construction.
    preferencesDidUpdate(preference);
}

QVMediaDownloadTaskDispatcher::~QVMediaDownloadTaskDispatcher()
{
    synchronize();
}

// Only keys present in the map change anything, so a partial map is fine. The two tool paths are
// read in the constructor alone and stay fixed afterwards. Lowering the task limit stops no
// running task; it only holds back new starts.
void QVMediaDownloadTaskDispatcher::preferencesDidUpdate(const QVariantMap& preferences)
{
    if (preferences.contains(kPrefPlaylistWinStyle)) {
        m_playlistWinStyle = preferences.value(kPrefPlaylistWinStyle).toInt();
    }
    if (preferences.contains(kPrefMaxTasks)) {
        // At least one slot remains: 0, a negative number or text that is no number gives 1.
        m_maxTasks = std::max(1, preferences.value(kPrefMaxTasks).toInt());
    }
    if (preferences.contains(kPrefDirectory) && !preferences.value(kPrefDirectory).toString().isEmpty()) {
        m_directory = preferences.value(kPrefDirectory).toString();
    }
    if (preferences.contains(kPrefDesireResolution)) {
        const int lines = preferences.value(kPrefDesireResolution).toInt();
        m_desiredResolution = lines > 0 ? lines : kDefaultResolution;
    }
    if (preferences.contains(kPrefSubtitle)) {
        m_subtitleCaptions = preferences.value(kPrefSubtitle).toBool();
    }
    if (preferences.contains(kPrefAutoResume)) {
        m_autoResume = preferences.value(kPrefAutoResume).toBool();
    }
    if (preferences.contains(kPrefSpeedup)) {
        m_speedup = preferences.value(kPrefSpeedup).toBool();
    }
    if (preferences.contains(kPrefClientBundleId)) {
        m_bundleId = preferences.value(kPrefClientBundleId).toString();
    }
    schedule();
}

// Returns 0 for a link that cannot be taken, which callers use as their refusal test: it must
// parse strictly, name a host and use http or https.
int32_t QVMediaDownloadTaskDispatcher::userSelectedContentOfURL(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return 0;
    }
    // A list item in the query is enough: v=1&list=2 counts as a playlist even when the page shows
    // a single video.
    if (QUrlQuery(parsed).hasQueryItem(QStringLiteral("list")) ||
        parsed.path().startsWith(QLatin1String("/playlist"), Qt::CaseInsensitive)) {
        return kContentPlaylist;
    }
    return kContentVideo;
}

QString QVMediaDownloadTaskDispatcher::toolRefusal() const
{
    return DrayfenPaths::toolRefusal(m_nimbrel);
}

// ---- the queue ----

QVMediaDownloadTaskDispatcher::TaskPtr QVMediaDownloadTaskDispatcher::makeTask(const QString& url,
                                                                               const QVariantMap& params)
{
    // Builds a task without queueing or saving it; that is left to the caller. The task refers
    // back to the dispatcher weakly, so the two do not keep each other alive.
    TaskPtr task(new QVMediaDownloadTask);
    task->m_dispatcher = weak_from_this();
    task->m_pageUrl = url.trimmed();
    task->m_logFileID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    task->m_downloadContent = params.contains(kParamContents) ? params.value(kParamContents).toInt() : kContentVideo;
    task->m_expectMediaQuality =
        params.contains(kParamQuality) ? params.value(kParamQuality).toInt() : kNoExpectMediaQuality;
    task->m_browser = params.value(kParamBrowser).toString();
    DrayfenTaskInternals& internals = *task->m_internals;
    // Cut to whole seconds in UTC: 12:00:00.750 becomes 12:00:00.
    internals.addDate = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    internals.subtitleCode = params.value(kParamSubtitleCode).toString();
    internals.container = YtdlpCommand::containerFromFormat(params.value(kParamFormat).toString());
    internals.cookies = params.value(kParamCookies).toString();
    internals.hasCookies = !internals.cookies.isEmpty();
    internals.params = params;
    // The kept params hold no cookies. Their text stays in internals.cookies and is stored under
    // the task's id, from where prepare can read it again.
    internals.params.remove(kParamCookies);
    if (internals.hasCookies) {
        const QString guid = task->m_logFileID;
        const QString cookies = internals.cookies;
        // Runs on the pool with its own copies, so adding a link does not wait for the store.
        QThreadPool::globalInstance()->start([guid, cookies] { AccountSource::storeTaskCookies(guid, cookies); });
    }
    return task;
}

QVMediaDownloadTaskDispatcher::TaskList
QVMediaDownloadTaskDispatcher::makePlaylistTasks(const QList<QVariantMap>& entries, const QString& playlistName,
                                                 const QVariantMap& params)
{
    TaskList tasks;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    int32_t index = 0;
    for (const QVariantMap& entry : entries) {
        const QString url = entry.value(kEntryPageUrl).toString();
        // Entries with an unusable link are left out before the index is raised, so numbering has
        // no gaps: if the second of three is bad, the others get 1 and 2.
        if (userSelectedContentOfURL(url) == 0) {
            continue;
        }
        TaskPtr task = makeTask(url, params);
        task->m_mediaTitle = entry.value(kEntryTitle).toString();
        task->m_internals->duration = entry.value(kEntryDuration).toLongLong();
        task->m_playlistName = playlistName;
        task->m_playlistUUID = uuid;
        task->m_indexInPlaylist = ++index;
        tasks.append(task);
    }
    return tasks;
}

// Turns the raw pointer used as key in m_work back into an owning one, or null if the task is in
// neither list.
QVMediaDownloadTaskDispatcher::TaskPtr QVMediaDownloadTaskDispatcher::findTask(const QVMediaDownloadTask* task) const
{
    for (const TaskList* list : {&m_tasks, &m_sniffers}) {
        for (const TaskPtr& candidate : *list) {
            if (candidate.get() == task) {
                return candidate;
            }
        }
    }
    return nullptr;
}

// Creates the entry on first use, so it never returns nothing. Each Work is a separate heap
// object, and a reference to it stays valid when the map grows, until the entry is erased.
QVMediaDownloadTaskDispatcher::Work& QVMediaDownloadTaskDispatcher::workOf(const QVMediaDownloadTask* task)
{
    std::unique_ptr<Work>& work = m_work[task];
    if (!work) {
        work = std::make_unique<Work>();
    }
    return *work;
}

QVMediaDownloadTaskDispatcher::TaskPtr QVMediaDownloadTaskDispatcher::addMediaDownloadTask(const QString& url,
                                                                                           const QVariantMap& params)
{
    IM_LOG_ENTER_LEAVE();
    if (userSelectedContentOfURL(url) == 0 || m_synchronized) {
        IM_Logger::share().logInfo("Drayfen: link refused: only http and https links are downloaded");
        return nullptr;
    }
    TaskPtr task = makeTask(url, params);
    m_tasks.append(task);
    logLine(task, QStringLiteral("Added %1").arg(task->m_pageUrl));
    // The task is listed and saved before the delegate hears of it, so the delegate finds it
    // already in the queue.
    saveRow(task, true);
    if (m_delegate != nullptr) {
        m_delegate->mediaDownloadTaskDidAdded(task);
    }
    schedule();
    return task;
}

QVMediaDownloadTaskDispatcher::TaskList
QVMediaDownloadTaskDispatcher::addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& pageUrl,
                                                     const QVariantMap& params)
{
    IM_LOG_ENTER_LEAVE();
    QVariantMap entryParams = params;
    // Each entry is a single item, so the playlist bit is taken off. If that leaves neither video
    // nor audio, as with playlist alone or a missing value, video is chosen.
    entryParams[kParamContents] = normalisedContents(params.value(kParamContents).toInt() & ~kContentPlaylist);
    const TaskList added = makePlaylistTasks(entries, pageUrl, entryParams);
    for (const TaskPtr& task : added) {
        m_tasks.append(task);
        saveRow(task, true);
    }
    if (!added.isEmpty() && m_delegate != nullptr) {
        m_delegate->mediaDownloadTasksDidAdd(added);
    }
    schedule();
    return added;
}

QVMediaDownloadTaskDispatcher::TaskPtr
QVMediaDownloadTaskDispatcher::addMediaSnifferTask(const QString& url, const QString& browser,
                                                   const QList<MediaDownloadTaskObserver*>& observers)
{
    IM_LOG_ENTER_LEAVE();
    if (userSelectedContentOfURL(url) == 0 || m_synchronized) {
        return nullptr;
    }
    TaskPtr task = makeTask(url, {{kParamBrowser, browser}});
    task->m_internals->analysisOnly = true;
    // Observers are attached before the analysis starts, so they miss none of its events.
    for (MediaDownloadTaskObserver* observer : observers) {
        task->addObserver(observer);
    }
    m_sniffers.append(task);
    // Started directly rather than through schedule, so a full queue does not delay it.
    startAnalysis(task);
    return task;
}

void QVMediaDownloadTaskDispatcher::snifferTaskStartDownload(const TaskPtr& task, const QVariantMap& params)
{
    IM_LOG_ENTER_LEAVE();
    // Only a current sniffer can be promoted. As it leaves m_sniffers below, a second call for the
    // same task does nothing.
    if (!task || !m_sniffers.contains(task)) {
        return;
    }
    // The analysis may still run: the task joins the queue and downloads once it is done.
    m_sniffers.removeAll(task);
    DrayfenTaskInternals& internals = *task->m_internals;
    internals.analysisOnly = false;
    task->m_downloadContent = normalisedContents(params.value(kParamContents, kContentVideo).toInt());
    task->m_expectMediaQuality =
        params.contains(kParamQuality) ? params.value(kParamQuality).toInt() : kNoExpectMediaQuality;
    internals.subtitleCode = params.value(kParamSubtitleCode).toString();
    internals.container = YtdlpCommand::containerFromFormat(params.value(kParamFormat).toString());
    // Without the key the task keeps the cookies it has; an empty value clears them.
    if (params.contains(kParamCookies)) {
        internals.cookies = params.value(kParamCookies).toString();
        internals.hasCookies = !internals.cookies.isEmpty();
    }
    internals.params = params;
    internals.params.remove(kParamCookies);
    applyChoice(task);
    // An analysis that failed or was cancelled has to run again before a download is possible. In
    // other states the status is kept.
    if (task->m_downloadStatus == MediaDownloadTaskAnalysisCancelled ||
        task->m_downloadStatus == MediaDownloadTaskAnalysisFailed) {
        setStatus(task, MediaDownloadTaskWaitingForAnalysis);
    }
    m_tasks.append(task);
    saveRow(task, true);
    if (m_delegate != nullptr) {
        m_delegate->mediaDownloadTaskDidAdded(task);
    }
    schedule();
}

// Ends all work within one shared deadline and writes the list; later calls return at once, so the
// destructor may follow an explicit call. The order matters: processes and transfers must have
// stopped before progress is copied, and progress must be copied before the rows are saved.
void QVMediaDownloadTaskDispatcher::synchronize()
{
    if (m_synchronized) {
        return;
    }
    IM_LOG_ENTER_LEAVE();
    // Set before anything is stopped, so that schedule, new links and late prepare results are
    // turned away from here on.
    m_synchronized = true;
    if (m_heartbeat) {
        m_heartbeat->stop();
    }
    const QDeadlineTimer deadline(kSynchronizeMs);
    // All tools are told to end before any is waited for, so they shut down side by side and not
    // one after another.
    for (auto& [task, work] : m_work) {
        ++work->session;
        work->stopping = StopShutdown;
        if (work->tool) {
            if (work->kind == Work::Kind::ToolDownload) {
                work->tool->terminate(kKillAfterMs);
            } else {
                work->tool->kill();
            }
        }
    }
    for (auto& [task, work] : m_work) {
        if (work->tool) {
            // The first wait may last about 4000 ms, which is the budget less the reserve. Once
            // that is used up, each further tool gets 1 ms.
            work->tool->waitForFinished(int(std::max<qint64>(deadline.remainingTime() - kFlushReserveMs, 1)));
        }
    }
    // Joins the transfer thread; every transfer reports where its ranges stopped first.
    m_direct.reset();
    for (auto& [task, work] : m_work) {
        if (work->direct) {
            std::lock_guard lock(work->direct->mutex);
            // Segments are taken over only when marked valid; otherwise the task keeps those it
            // had.
            if (work->direct->valid) {
                const TaskPtr owner = findTask(task);
                if (owner) {
                    owner->m_internals->segments = work->direct->segments;
                }
            }
        }
    }
    for (const TaskPtr& task : m_tasks) {
        saveRow(task, true);
    }
    // The last second is kept for writing the rows.
    while (m_jobs->load() > 0 && deadline.remainingTime() > kFlushReserveMs) {
        // Polls, since the pool jobs lower the count on their own threads. A HEAD request may take
        // up to 15 seconds, longer than the whole budget; such a job is left running, and its
        // result is dropped on the main queue.
        QThread::msleep(5);
    }
    if (m_store) {
        // Gets whatever time is left, at least 1 ms. The store is closed whether or not the write
        // finished.
        if (!m_store->flush(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            IM_Logger::share().logError("Drayfen: the download list was not written in time");
        }
        m_store->close();
    }
    m_work.clear();
}
