#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/AccountSource.h"
#include "Drayfen/CoreLog.h"
#include "Drayfen/DirectTransfers.h"
#include "Drayfen/DownloadingStore.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/FinishedFile.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "Drayfen/ToolRun.h"
#include "Drayfen/YtdlpCommand.h"
#include "Drayfen/YtdlpOutput.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace DrayfenConstants;

namespace {

enum StopReason { StopNone = 0, StopPause, StopCancel, StopRemove, StopShutdown };

// A stopped download tool gets this long to leave its partial files in order before it is killed.
constexpr int kKillAfterMs = 5000;
constexpr int kHeadTimeoutMs = 15000;
constexpr int kSynchronizeMs = 5000;
constexpr int kFlushReserveMs = 1000;
constexpr int kLoginCheckMs = 30000;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
constexpr int kSpeedupConnections = 4;

const QString kPartialPrefix = QStringLiteral(".drayfen-");

QString hostOf(const QString& url)
{
    return QUrl(url).host();
}

// "safari" stands for the desktop's default browser; the download tool reads the cookies of a
// few browsers, found by their profile folders.
QString resolveBrowser(const QString& asked)
{
    QString name = asked.trimmed().toLower();
    if (name.isEmpty()) {
        return QString();
    }
    if (name == QLatin1String("safari")) {
        QProcess settings;
        settings.start(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
        const QString desktop =
            settings.waitForFinished(3000) ? QString::fromUtf8(settings.readAllStandardOutput()) : QString();
        if (desktop.contains(QLatin1String("firefox"))) {
            name = QStringLiteral("firefox");
        } else if (desktop.contains(QLatin1String("chromium"))) {
            name = QStringLiteral("chromium");
        } else if (desktop.contains(QLatin1String("chrome"))) {
            name = QStringLiteral("chrome");
        } else {
            return QString();
        }
    }
    const QString home = QDir::homePath();
    const QString config = AppPaths::configHome();
    const struct {
        const char* browser;
        QString profile;
    } known[] = {{"firefox", home + QStringLiteral("/.mozilla/firefox")},
                 {"chromium", config + QStringLiteral("/chromium")},
                 {"chrome", config + QStringLiteral("/google-chrome")}};
    for (const auto& entry : known) {
        if (name == QLatin1String(entry.browser)) {
            return QFileInfo(entry.profile).isDir() ? name : QString();
        }
    }
    return QString();
}

QString lastErrorLine(const QStringList& lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith(QLatin1String("ERROR:"))) {
            return it->mid(6).trimmed();
        }
    }
    return lines.isEmpty() ? QString() : lines.last();
}

int32_t normalisedContents(int32_t contents)
{
    if ((contents & (kContentVideo | kContentAudio)) == 0) {
        contents |= kContentVideo;
    }
    return contents;
}

struct DirectShared {
    std::mutex mutex;
    std::vector<DirectSegment> segments;
    bool valid = false;
};

} // namespace

struct QVMediaDownloadTaskDispatcher::Prepared {
    std::optional<DirectTransfers::Headers> headers;
    std::optional<AccountSource::Account> account;
    QString browser;
    QString cookies;
};

struct QVMediaDownloadTaskDispatcher::Work {
    enum class Kind { None, Preparing, Analysis, ToolDownload, DirectDownload, Finishing };
    Kind kind = Kind::None;
    // Raised whenever work is stopped or replaced, so late results of older work are dropped.
    uint64_t session = 0;
    int stopping = StopNone;
    std::unique_ptr<ToolRun> tool;
    QByteArray output;
    int transferId = 0;
    std::shared_ptr<DirectShared> direct;
    // What may not reach a log for this run.
    QStringList secrets;
    int64_t partsDone = 0;
    QString finishedFile;
    std::chrono::steady_clock::time_point lastProgress;
};

// Wraps a handler of a process signal so that it runs only while the dispatcher, the task and
// the run that started the process still exist.
struct QVMediaDownloadTaskDispatcher::Guard {
    std::weak_ptr<QVMediaDownloadTaskDispatcher> self;
    std::weak_ptr<QVMediaDownloadTask> task;
    uint64_t session = 0;

    template <class Body, class... Args> void run(const Body& body, Args... args) const
    {
        const auto dispatcher = self.lock();
        const auto owner = task.lock();
        if (!dispatcher || !owner || dispatcher->m_work.count(owner.get()) == 0 ||
            dispatcher->m_work.at(owner.get())->session != session) {
            return;
        }
        body(*dispatcher, owner, args...);
    }
    // For signals without arguments.
    template <class Body> auto call(Body body) const
    {
        return [guard = *this, body] { guard.run(body); };
    }
    template <class Body> auto with(Body body) const
    {
        return [guard = *this, body](auto... args) { guard.run(body, args...); };
    }
};

QVMediaDownloadTaskDispatcher::QVMediaDownloadTaskDispatcher(const QVariantMap& preference)
    : m_maxTasks(kDefaultMaxTasks), m_desiredResolution(kDefaultResolution)
{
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
    preferencesDidUpdate(preference);
}

QVMediaDownloadTaskDispatcher::~QVMediaDownloadTaskDispatcher()
{
    synchronize();
}

void QVMediaDownloadTaskDispatcher::preferencesDidUpdate(const QVariantMap& preferences)
{
    if (preferences.contains(kPrefPlaylistWinStyle)) {
        m_playlistWinStyle = preferences.value(kPrefPlaylistWinStyle).toInt();
    }
    if (preferences.contains(kPrefMaxTasks)) {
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

int32_t QVMediaDownloadTaskDispatcher::userSelectedContentOfURL(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return 0;
    }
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
    TaskPtr task(new QVMediaDownloadTask);
    task->m_dispatcher = weak_from_this();
    task->m_pageUrl = url.trimmed();
    task->m_logFileID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    task->m_downloadContent = params.contains(kParamContents) ? params.value(kParamContents).toInt() : kContentVideo;
    task->m_expectMediaQuality =
        params.contains(kParamQuality) ? params.value(kParamQuality).toInt() : kNoExpectMediaQuality;
    task->m_browser = params.value(kParamBrowser).toString();
    DrayfenTaskInternals& internals = *task->m_internals;
    internals.addDate = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    internals.subtitleCode = params.value(kParamSubtitleCode).toString();
    internals.container = YtdlpCommand::containerFromFormat(params.value(kParamFormat).toString());
    internals.cookies = params.value(kParamCookies).toString();
    internals.hasCookies = !internals.cookies.isEmpty();
    internals.params = params;
    internals.params.remove(kParamCookies);
    if (internals.hasCookies) {
        const QString guid = task->m_logFileID;
        const QString cookies = internals.cookies;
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
    for (MediaDownloadTaskObserver* observer : observers) {
        task->addObserver(observer);
    }
    m_sniffers.append(task);
    startAnalysis(task);
    return task;
}

void QVMediaDownloadTaskDispatcher::snifferTaskStartDownload(const TaskPtr& task, const QVariantMap& params)
{
    IM_LOG_ENTER_LEAVE();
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
    if (params.contains(kParamCookies)) {
        internals.cookies = params.value(kParamCookies).toString();
        internals.hasCookies = !internals.cookies.isEmpty();
    }
    internals.params = params;
    internals.params.remove(kParamCookies);
    applyChoice(task);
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
    if (weak.expired()) {
        return;
    }
    MainQueue::async([weak] {
        const auto self = weak.lock();
        if (!self || self->m_synchronized) {
            return;
        }
        int running = self->runningCount();
        const TaskList queue = self->m_tasks;
        for (const TaskPtr& task : queue) {
            if (running >= self->m_maxTasks) {
                break;
            }
            const Work* work = self->m_work.count(task.get()) ? self->m_work.at(task.get()).get() : nullptr;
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
        ++work.session;
        work.kind = Work::Kind::None;
        workStopped(task);
        return;
    }
}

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
                    kept += segment.done;
                }
                task->m_downloadedSize = kept;
            }
            setStatus(task, MediaDownloadTaskPaused);
            logLine(task, QStringLiteral("Paused at %1 bytes.").arg(task->m_downloadedSize));
            notify(task,
                   [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidPaused(t); });
        } else {
            dropPartialFiles(task);
            task->m_downloadedSize = 0;
            setStatus(task, MediaDownloadTaskPaused);
            logLine(task, QStringLiteral("Download cancelled; the partial files were removed."));
            notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
                o->mediaDownloadDownloadDidCanceled(t);
            });
        }
        if (!task->m_internals->analysisOnly) {
            saveRow(task, true);
        }
    }
    schedule();
}

void QVMediaDownloadTaskDispatcher::removeTasks(const std::optional<TaskList>& tasks)
{
    IM_LOG_ENTER_LEAVE();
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
            const QString guid = task->m_logFileID;
            QThreadPool::globalInstance()->start([guid] { AccountSource::clearTaskCookies(guid); });
        }
        dropTask(task);
    }
    schedule();
}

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
    if (!internals.partialFolder.isEmpty() &&
        QFileInfo(internals.partialFolder).fileName().startsWith(kPartialPrefix)) {
        QDir(internals.partialFolder).removeRecursively();
    }
    internals.segments.clear();
}

QString QVMediaDownloadTaskDispatcher::partialFolderOf(const TaskPtr& task)
{
    DrayfenTaskInternals& internals = *task->m_internals;
    if (internals.partialFolder.isEmpty()) {
        // Inside the download folder: the same file system, so finishing is a rename.
        internals.partialFolder = m_directory + QLatin1Char('/') + kPartialPrefix + task->m_logFileID;
    }
    AppPaths::makePrivateFolder(internals.partialFolder);
    return internals.partialFolder;
}

// ---- preparing a run ----

void QVMediaDownloadTaskDispatcher::prepare(const TaskPtr& task, bool probe,
                                            std::function<void(const TaskPtr&, Prepared)> then)
{
    Work& work = workOf(task.get());
    work.kind = Work::Kind::Preparing;
    const uint64_t session = ++work.session;
    const QString url = task->m_pageUrl;
    const QString guid = task->m_logFileID;
    const QString bundleId = m_bundleId;
    const QString browser = task->m_browser;
    const QString knownCookies = task->m_internals->cookies;
    const bool storedCookies = task->m_internals->hasCookies && knownCookies.isEmpty();
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weakSelf = weak_from_this();
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    const std::shared_ptr<std::atomic<int>> jobs = m_jobs;
    ++*jobs;
    QThreadPool::globalInstance()->start([=] {
        Prepared prepared;
        prepared.cookies = storedCookies ? AccountSource::taskCookies(guid) : knownCookies;
        if (probe) {
            prepared.headers = DirectTransfers::head(url, prepared.cookies, kHeadTimeoutMs);
        }
        prepared.account = AccountSource::accountForHost(bundleId, hostOf(url));
        prepared.browser = resolveBrowser(browser);
        --*jobs;
        MainQueue::async([=] {
            const auto self = weakSelf.lock();
            const auto task = weakTask.lock();
            if (!self || !task || self->m_synchronized || self->m_work.count(task.get()) == 0) {
                return;
            }
            Work& work = *self->m_work.at(task.get());
            if (work.session != session || work.kind != Work::Kind::Preparing) {
                return;
            }
            if (!prepared.cookies.isEmpty()) {
                task->m_internals->cookies = prepared.cookies;
            }
            then(task, prepared);
        });
    });
}

// ---- analysis ----

void QVMediaDownloadTaskDispatcher::startAnalysis(const TaskPtr& task)
{
    setStatus(task, MediaDownloadTaskAnalysing);
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingDidStarted(t); });
    notify(task,
           [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingInProgress(t, 0); });
    if (!task->m_internals->analysisOnly) {
        saveRow(task, true);
    }
    logLine(task, QStringLiteral("Analysing %1").arg(task->m_pageUrl));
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
            const QString name =
                !headers.fileName.isEmpty() ? headers.fileName : QUrl(internals.downloadUrl).fileName();
            const QFileInfo file(name);
            internals.mediaExtension = file.suffix().toLower();
            if (task->m_mediaTitle.isEmpty()) {
                task->m_mediaTitle = file.completeBaseName();
            }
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
        internals.isDirect = false;
        if (prepared.headers && !prepared.headers->reached) {
            logLine(task, prepared.headers->error);
        }
        analyseWithTool(task, prepared);
    });
}

void QVMediaDownloadTaskDispatcher::analyseWithTool(const TaskPtr& task, const Prepared& prepared)
{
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

void QVMediaDownloadTaskDispatcher::runTool(
    const TaskPtr& task, const Prepared& prepared, int kind,
    const std::function<QStringList(const TaskPtr&, const YtdlpCommand::Credentials&)>& arguments)
{
    Work& work = workOf(task.get());
    work.kind = Work::Kind(kind);
    work.output.clear();
    work.tool = std::make_unique<ToolRun>(task->m_logFileID);
    QStringList notes;
    const YtdlpCommand::Credentials credentials =
        work.tool->handOver(prepared.cookies, hostOf(task->m_pageUrl), prepared.account, prepared.browser, &notes);
    work.secrets = work.tool->secrets();
    for (const QString& note : notes) {
        logLine(task, note);
    }
    const QStringList list = arguments(task, credentials);
    logLine(task, QStringLiteral("Running %1 %2").arg(m_nimbrel, list.join(QLatin1Char(' '))));
    const Guard guard{weak_from_this(), task, work.session};
    const bool analysis = work.kind == Work::Kind::Analysis;
    ToolRun::Handlers handlers;
    handlers.output =
        guard.with([analysis](QVMediaDownloadTaskDispatcher& self, const TaskPtr& task, const QByteArray& chunk) {
            self.workOf(task.get()).output += chunk;
            if (!analysis) {
                self.toolOutput(task);
            }
        });
    handlers.finished =
        guard.with([analysis](QVMediaDownloadTaskDispatcher& self, const TaskPtr& task, int code, bool crashed) {
            if (analysis) {
                self.analysisFinished(task, code, crashed);
            } else {
                self.downloadFinished(task, code, crashed);
            }
        });
    handlers.failedToStart =
        guard.with([analysis](QVMediaDownloadTaskDispatcher& self, const TaskPtr& task, const QString& reason) {
            Work& work = self.workOf(task.get());
            work.tool.reset();
            work.kind = Work::Kind::None;
            if (work.stopping != StopNone) {
                self.workStopped(task);
                return;
            }
            const QString sentence =
                QStringLiteral("The download tool %1 cannot be started: %2.").arg(self.m_nimbrel, reason);
            if (analysis) {
                self.failAnalysis(task, sentence);
            } else {
                self.failDownload(task, sentence);
            }
        });
    work.tool->start(m_nimbrel, list, handlers);
}

void QVMediaDownloadTaskDispatcher::analysisFinished(const TaskPtr& task, int exitCode, bool crashed)
{
    Work& work = workOf(task.get());
    const QByteArray output = work.output;
    const QStringList errors = work.tool->errorLines();
    work.tool.reset();
    if (work.stopping != StopNone) {
        workStopped(task);
        return;
    }
    work.kind = Work::Kind::None;
    if (crashed || exitCode != 0) {
        const QString detail = lastErrorLine(errors);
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
    if (!analysis->result.mediaTitle().isEmpty()) {
        task->m_mediaTitle = analysis->result.mediaTitle();
    }
    internals.duration = analysis->result.duration();
    internals.thumbnailUrl = analysis->thumbnailUrl;
    internals.mediaExtension = analysis->extension;
    completeAnalysis(task);
}

void QVMediaDownloadTaskDispatcher::applyChoice(const TaskPtr& task)
{
    if (!task->m_sniffingResult) {
        return;
    }
    const DrayfenTaskInternals& internals = *task->m_internals;
    // What the chosen quality will fetch: the best candidate at or below it.
    const int32_t wanted =
        task->m_expectMediaQuality != kNoExpectMediaQuality ? task->m_expectMediaQuality : m_desiredResolution;
    const QVMediaSniffingCandidate* best = nullptr;
    for (const QVMediaSniffingCandidate& candidate : task->m_sniffingResult->candidateMedias()) {
        if (candidate.mediaQuality() <= wanted && (!best || candidate.mediaQuality() > best->mediaQuality())) {
            best = &candidate;
        }
    }
    if (best != nullptr) {
        task->m_mediaQuality = best->mediaQuality();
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
    applyChoice(task);
    setStatus(task, MediaDownloadTaskWaitingForDownload);
    logLine(task, QStringLiteral("Analysis done: \"%1\".").arg(task->m_mediaTitle));
    notify(task,
           [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingInProgress(t, 100); });
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadSniffingDidCompleted(t); });
    if (!internals.analysisOnly) {
        saveRow(task, true);
    }
    schedule();
}

void QVMediaDownloadTaskDispatcher::failAnalysis(const TaskPtr& task, const QString& error)
{
    workOf(task.get()).kind = Work::Kind::None;
    setStatus(task, MediaDownloadTaskAnalysisFailed);
    logLine(task, QStringLiteral("Analysis failed: %1").arg(error));
    IM_Logger::share().logInfo("Drayfen: analysis failed (%s)", qUtf8Printable(task->m_logFileID));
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
    if (m_delegate != nullptr && !m_delegate->isPlaylistCouldAnalyst(task->m_pageUrl, params)) {
        failAnalysis(task, QStringLiteral("The playlist was not opened."));
        return;
    }
    QVariantMap entryParams = params;
    entryParams[kParamContents] = normalisedContents(task->m_downloadContent & ~kContentPlaylist);
    if (!task->m_internals->cookies.isEmpty()) {
        entryParams[kParamCookies] = task->m_internals->cookies;
    }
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
        m_tasks.insert(std::min<qsizetype>(std::max<qsizetype>(position, 0) + i, m_tasks.size()), added[i]);
        saveRow(added[i], true);
    }
    if (m_delegate != nullptr && !added.isEmpty()) {
        m_delegate->mediaDownloadTasksDidAdd(added);
    }
    schedule();
}

// ---- downloads ----

void QVMediaDownloadTaskDispatcher::startDownload(const TaskPtr& task)
{
    setStatus(task, MediaDownloadTaskDownloading);
    Work& work = workOf(task.get());
    work.partsDone = 0;
    work.finishedFile.clear();
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidStarted(t); });
    saveRow(task, true);
    const bool probe = !task->m_internals->isDirect.has_value();
    prepare(task, probe, [this](const TaskPtr& task, Prepared prepared) {
        DrayfenTaskInternals& internals = *task->m_internals;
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
    if (internals.mediaExtension.isEmpty()) {
        internals.mediaExtension = QFileInfo(QUrl(internals.downloadUrl).fileName()).suffix().toLower();
    }
    const QString folder = partialFolderOf(task);
    const QString partial = folder + QLatin1Char('/') + YtdlpCommand::kMediaBaseName + QLatin1Char('.') +
                            (internals.mediaExtension.isEmpty() ? QStringLiteral("bin") : internals.mediaExtension) +
                            QStringLiteral(".part");
    const QFileInfo partialInfo(partial);
    if (!partialInfo.exists()) {
        internals.segments.clear();
    }
    if (internals.segments.empty()) {
        const int connections = m_speedup && internals.acceptsRanges && task->m_mediaSize > 0 ? kSpeedupConnections : 1;
        internals.segments = DirectTransfers::split(task->m_mediaSize, connections);
    } else if (internals.segments.size() == 1 && internals.segments.front().start == 0) {
        // One stream: the file on disk says how far it got, also after a crash.
        DirectSegment& segment = internals.segments.front();
        segment.done = partialInfo.size();
        if (segment.end >= 0) {
            segment.done = std::min(segment.done, segment.end);
        }
    }
    if (!internals.acceptsRanges) {
        for (DirectSegment& segment : internals.segments) {
            if (segment.done > 0) {
                logLine(task,
                        QStringLiteral("The server does not resume downloads: the file is fetched again from 0."));
                break;
            }
        }
    }
    Work& work = workOf(task.get());
    work.kind = Work::Kind::DirectDownload;
    work.secrets = CoreLog::cookieSecrets(prepared.cookies);
    work.direct = std::make_shared<DirectShared>();
    const uint64_t session = work.session;
    DirectTransfers::Job job;
    job.url = internals.downloadUrl;
    job.path = partial;
    job.cookies = prepared.cookies;
    job.validator = !internals.etag.isEmpty() ? internals.etag : internals.lastModified;
    job.segments = internals.segments;
    if (!m_direct) {
        m_direct = std::make_unique<DirectTransfers>();
    }
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weakSelf = weak_from_this();
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    const std::shared_ptr<DirectShared> shared = work.direct;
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
                task->m_internals->segments = outcome.segments;
                Work& work = self->workOf(task.get());
                if (outcome.restartedFromZero) {
                    self->logLine(task, QStringLiteral("The server ignored the range asked for: the file was fetched "
                                                       "again from 0."));
                }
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
    const int32_t quality = task->m_expectMediaQuality != kNoExpectMediaQuality && task->m_expectMediaQuality > 0
                                ? task->m_expectMediaQuality
                                : m_desiredResolution;
    internals.formatSelector = YtdlpCommand::formatSelector(task->m_downloadContent, quality, internals.container);
    YtdlpCommand::DownloadRequest request;
    request.url = task->m_pageUrl;
    request.folder = partialFolderOf(task);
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

void QVMediaDownloadTaskDispatcher::toolOutput(const TaskPtr& task)
{
    Work& work = workOf(task.get());
    qsizetype end = 0;
    while ((end = work.output.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(work.output.left(end)).trimmed();
        work.output.remove(0, end + 1);
        if (const auto step = YtdlpOutput::parseProgress(line)) {
            const int64_t downloaded = work.partsDone + step->downloaded;
            const int64_t total = step->total > 0 ? work.partsDone + step->total : 0;
            if (step->finished) {
                // A video and its audio come one after the other.
                work.partsDone += std::max(step->downloaded, step->total);
            }
            progress(task, downloaded, total, step->speed);
            continue;
        }
        const QString file = YtdlpOutput::parseFinishedFile(line);
        if (!file.isEmpty()) {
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
    if (task->m_downloadStatus != MediaDownloadTaskDownloading) {
        return;
    }
    task->m_downloadedSize = downloaded;
    if (total > 0) {
        task->m_mediaSize = total;
    }
    task->m_downloadSpeed = speed;
    Work& work = workOf(task.get());
    const auto now = std::chrono::steady_clock::now();
    if (now - work.lastProgress < kProgressInterval) {
        return;
    }
    work.lastProgress = now;
    notify(task, [speed](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) {
        o->mediaDownloadDownloadingWithSpeed(t, speed);
    });
    saveRow(task, false);
}

void QVMediaDownloadTaskDispatcher::downloadFinished(const TaskPtr& task, int exitCode, bool crashed)
{
    Work& work = workOf(task.get());
    work.output += '\n';
    toolOutput(task);
    const QStringList errors = work.tool->errorLines();
    QString file = work.finishedFile;
    work.tool.reset();
    if (work.stopping != StopNone) {
        workStopped(task);
        return;
    }
    work.kind = Work::Kind::None;
    if (crashed || exitCode != 0) {
        const QString detail = lastErrorLine(errors);
        failDownload(
            task,
            detail.isEmpty()
                ? QStringLiteral("The download tool ended with %1; the partial files are kept for Retry.").arg(exitCode)
                : QStringLiteral("The download failed: %1 The partial files are kept for Retry.").arg(detail));
        return;
    }
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        failDownload(task, QStringLiteral("The download tool reported success but left no file."));
        return;
    }
    finishDownload(task, file);
}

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

// ---- finishing ----

void QVMediaDownloadTaskDispatcher::finishDownload(const TaskPtr& task, const QString& file)
{
    setStatus(task, MediaDownloadTaskCompleted);
    task->m_downloadSpeed = 0;
    if (task->m_mediaSize > 0) {
        task->m_downloadedSize = task->m_mediaSize;
    }
    notify(task, [](MediaDownloadTaskObserver* o, QVMediaDownloadTask* t) { o->mediaDownloadDownloadDidCompleted(t); });
    saveRow(task, true);
    Work& work = workOf(task.get());
    work.kind = Work::Kind::Finishing;
    const uint64_t session = ++work.session;
    const DrayfenTaskInternals& internals = *task->m_internals;
    FinishedFile::Request request;
    request.file = file;
    request.folder = m_directory;
    request.partialFolder = internals.partialFolder;
    request.name = DrayfenPaths::fileNameFromTitle(task->m_mediaTitle);
    request.extension = QFileInfo(file).suffix().toLower();
    if (request.extension == QLatin1String("part")) {
        request.extension = QFileInfo(QFileInfo(file).completeBaseName()).suffix().toLower();
    }
    request.logFileID = task->m_logFileID;
    request.thumbnailUrl = internals.thumbnailUrl;
    request.pageUrl = QUrl(task->m_pageUrl);
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weakSelf = weak_from_this();
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    const std::shared_ptr<std::atomic<int>> jobs = m_jobs;
    ++*jobs;
    QThreadPool::globalInstance()->start([=] {
        const FinishedFile::Result result = FinishedFile::place(request);
        --*jobs;
        MainQueue::async([=] {
            const auto self = weakSelf.lock();
            const auto task = weakTask.lock();
            if (!self || !task || self->m_synchronized || self->m_work.count(task.get()) == 0 ||
                self->m_work.at(task.get())->session != session) {
                return;
            }
            self->workOf(task.get()).kind = Work::Kind::None;
            if (!result.error.isEmpty()) {
                self->failDownload(task, result.error);
                return;
            }
            task->m_targetFileName = result.path;
            task->m_mediaSubtitle = result.subtitle;
            task->m_mediaThumbnail = result.thumbnail;
            task->m_mediaIcon = result.icon;
            task->m_downloadedSize = QFileInfo(result.path).size();
            task->m_mediaSize = task->m_downloadedSize;
            self->setStatus(task, MediaDownloadTaskFinished);
            self->logLine(task, QStringLiteral("Finished: %1").arg(result.path));
            self->dropPartialFiles(task);
            self->dropTask(task);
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

// ---- messages, rows and logs ----

void QVMediaDownloadTaskDispatcher::setStatus(const TaskPtr& task, int32_t status)
{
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
    DrayfenTaskInternals internals = *task->m_internals;
    internals.queuePosition = int32_t(std::max<qsizetype>(m_tasks.indexOf(task), 0));
    DownloadingRow row;
    row.guid = task->m_logFileID;
    row.pageUrl = task->m_pageUrl;
    row.downUrl = internals.downloadUrl;
    row.title = task->m_mediaTitle;
    row.filePath = task->m_targetFileName;
    row.thumbnailPath = task->m_mediaThumbnail;
    row.webIconPath = task->m_mediaIcon;
    row.resumeData = internals.resumeData(task->m_playlistName, task->m_playlistUUID, task->m_indexInPlaylist);
    row.status = task->m_downloadStatus;
    row.size = task->m_mediaSize;
    row.downloadSize = task->m_downloadedSize;
    row.addDate = DownloadingStore::dateText(internals.addDate.toSecsSinceEpoch());
    row.resolution = task->m_expectMediaQuality;
    row.urlType = task->m_downloadContent;
    row.subtitlePath = task->m_mediaSubtitle;
    row.onlyAudio = (task->m_downloadContent & (kContentAudio | kContentVideo)) == kContentAudio ? 1 : 0;
    return row;
}

void QVMediaDownloadTaskDispatcher::saveRow(const TaskPtr& task, bool urgent)
{
    if (m_store && !task->m_internals->analysisOnly && m_tasks.contains(task)) {
        m_store->save(rowOf(task), urgent);
    }
}

void QVMediaDownloadTaskDispatcher::logLine(const TaskPtr& task, const QString& line)
{
    CoreLog log(task->m_logFileID);
    QStringList secrets = CoreLog::cookieSecrets(task->m_internals->cookies);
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
        }
        task->m_internals->addDate = QDateTime::fromString(row.addDate.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        task->m_internals->addDate.setTimeZone(QTimeZone::utc());
        if (!task->m_internals->addDate.isValid()) {
            task->m_internals->addDate = QDateTime::currentDateTimeUtc();
        }
        switch (status) {
        case MediaDownloadTaskAnalysing:
            status = MediaDownloadTaskWaitingForAnalysis;
            break;
        case MediaDownloadTaskDownloading:
        case MediaDownloadTaskCompleted:
            status = m_autoResume ? MediaDownloadTaskWaitingForDownload : MediaDownloadTaskPaused;
            break;
        default:
            if (status < MediaDownloadTaskWaitingForAnalysis || status > MediaDownloadTaskFinished) {
                status = MediaDownloadTaskDownloadFailed;
            }
            break;
        }
        task->m_downloadStatus = MediaDownloadTaskStatus(status);
        loaded.emplace_back(task->m_internals->queuePosition, task);
    }
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, task] : loaded) {
        m_tasks.append(task);
    }
    for (const TaskPtr& task : m_tasks) {
        saveRow(task, true);
        if (m_delegate != nullptr) {
            m_delegate->mediaDownloadTaskDidLoad(task);
        }
    }
    schedule();
    return true;
}

void QVMediaDownloadTaskDispatcher::synchronize()
{
    if (m_synchronized) {
        return;
    }
    IM_LOG_ENTER_LEAVE();
    m_synchronized = true;
    const QDeadlineTimer deadline(kSynchronizeMs);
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
            work->tool->waitForFinished(int(std::max<qint64>(deadline.remainingTime() - kFlushReserveMs, 1)));
        }
    }
    // Joins the transfer thread; every transfer reports where its ranges stopped first.
    m_direct.reset();
    for (auto& [task, work] : m_work) {
        if (work->direct) {
            std::lock_guard lock(work->direct->mutex);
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
        QThread::msleep(5);
    }
    if (m_store) {
        if (!m_store->flush(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            IM_Logger::share().logError("Drayfen: the download list was not written in time");
        }
        m_store->close();
    }
    m_work.clear();
}

// ---- the login check ----

QString QVMediaDownloadTaskDispatcher::loginTestPage(int32_t site)
{
    // A page each site only shows to a signed-in user.
    switch (site) {
    case 1:
        return QStringLiteral("https://www.lynda.com/home/Account/");
    case 2:
        return QStringLiteral("https://www.facebook.com/me");
    case 3:
        return QStringLiteral("https://www.nicovideo.jp/my/history");
    case 4:
        return QStringLiteral("https://vimeo.com/settings");
    default:
        return QStringLiteral("https://www.youtube.com/feed/history");
    }
}

int32_t QVMediaDownloadTaskDispatcher::checkAccount(const QString& user, const QString& password, int32_t site)
{
    if (QCoreApplication::instance() != nullptr && MainQueue::isMainThread()) {
        IM_Logger::share().logError("Drayfen: checkAccount refused on the GUI thread, where it would block the window");
        return kAccountWrongThread;
    }
    const QString refusal = toolRefusal();
    if (!refusal.isEmpty()) {
        IM_Logger::share().logError("Drayfen: %s", qUtf8Printable(refusal));
        return kAccountToolMissing;
    }
    SecretFile config;
    if (!config.write(SecretFile::accountConfigContent(user, password))) {
        IM_Logger::share().logError("Drayfen: the account cannot be handed to the tool: no private runtime folder");
        return kAccountToolMissing;
    }
    QProcess process;
    process.start(m_nimbrel, YtdlpCommand::loginCheckArguments(loginTestPage(site), config.path()));
    if (!process.waitForStarted(5000)) {
        IM_Logger::share().logError("Drayfen: the download tool cannot be started: %s",
                                    qUtf8Printable(process.errorString()));
        return kAccountToolMissing;
    }
    if (!process.waitForFinished(kLoginCheckMs)) {
        process.kill();
        process.waitForFinished(1000);
        IM_Logger::share().logInfo("Drayfen: the login check got no answer in 30 s");
        return kAccountNetworkFailure;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        return kAccountAccepted;
    }
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // An answer from the site, even an error page, means the network worked.
    if (errors.contains(QLatin1String("HTTP Error"))) {
        return kAccountRefused;
    }
    static const QStringList network = {
        QStringLiteral("Unable to download webpage"), QStringLiteral("urlopen error"),
        QStringLiteral("Connection refused"),         QStringLiteral("timed out"),
        QStringLiteral("Name or service not known"),  QStringLiteral("Temporary failure in name resolution"),
        QStringLiteral("Network is unreachable"),     QStringLiteral("Failed to establish a new connection"),
        QStringLiteral("getaddrinfo failed"),         QStringLiteral("Connection reset"),
    };
    for (const QString& sign : network) {
        if (errors.contains(sign, Qt::CaseInsensitive)) {
            return kAccountNetworkFailure;
        }
    }
    return kAccountRefused;
}
