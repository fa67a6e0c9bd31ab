#pragma once

#include "Drayfen/DrayfenTaskInternals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class DirectTransfers;
class DownloadingStore;
class MediaDownloadTaskObserver;
class QVMediaDownloadTask;
class QVMediaDownloadTaskDispatcherDelegate;
class QTimer;
struct DownloadingRow;
namespace YtdlpCommand {
struct Credentials;
}

// The queue of download tasks. Pages are analysed and fetched by the download tool (run as a
// separate process with an argument list, never through a shell), media files directly with
// libcurl on one worker thread; unfinished tasks live in the "Downloading" table of the file
// given to loadMediaDownloadTasksCompatibleDatabase. Waiting tasks start in queue order, at most
// "download-max-tasks" at once.
//
// Threads: made by Drayfen and used on the GUI thread; every delegate and observer message
// comes there. checkAccount is the exception: it blocks and must be called on a worker thread.
// synchronize (also run when the dispatcher goes) stops the work resumably and joins the threads
// within five seconds.
class QVMediaDownloadTaskDispatcher : public std::enable_shared_from_this<QVMediaDownloadTaskDispatcher> {
public:
    using TaskPtr = std::shared_ptr<QVMediaDownloadTask>;
    using TaskList = QList<TaskPtr>;

    ~QVMediaDownloadTaskDispatcher();
    QVMediaDownloadTaskDispatcher(const QVMediaDownloadTaskDispatcher&) = delete;
    QVMediaDownloadTaskDispatcher& operator=(const QVMediaDownloadTaskDispatcher&) = delete;

    // Not owned.
    void setDelegate(QVMediaDownloadTaskDispatcherDelegate* delegate) { m_delegate = delegate; }
    QVMediaDownloadTaskDispatcherDelegate* delegate() const { return m_delegate; }

    // Opens the table and reports every stored task (mediaDownloadTaskDidLoad) before it
    // returns; false, logged, when the file cannot be used (the engine then keeps no rows).
    bool loadMediaDownloadTasksCompatibleDatabase(const QString& path);

    // What a link may be, without asking the network: 2 a video, 16 a playlist (a "list="
    // query or a "/playlist" path), 0 refused (not http or https).
    static int32_t userSelectedContentOfURL(const QString& url);

    // A new task for `url`, analysed and then downloaded with `params` ("Contents", "Quality",
    // "Format", "SubtitleCode", "Browser", "Cookies"); nothing for a refused link.
    TaskPtr addMediaDownloadTask(const QString& url, const QVariantMap& params);
    // One task per entry ("Title", "Duration", "PageUrl") of one playlist of `pageUrl`.
    TaskList addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& pageUrl,
                                   const QVariantMap& params);
    // An analysis only; the task joins the queue with snifferTaskStartDownload.
    TaskPtr addMediaSnifferTask(const QString& url, const QString& browser,
                                const QList<MediaDownloadTaskObserver*>& observers);
    void snifferTaskStartDownload(const TaskPtr& task, const QVariantMap& params);

    // Nothing means every task.
    void pauseTasks(const std::optional<TaskList>& tasks = std::nullopt);
    void restartTasks(const std::optional<TaskList>& tasks = std::nullopt);
    void removeTasks(const std::optional<TaskList>& tasks = std::nullopt);
    void cancelAllTasks();
    // The whole queue in its new order; tasks left out keep their order after the others.
    void rearrange(const TaskList& order);
    void synchronize();

    // Any of the seven preference keys; others are ignored.
    void preferencesDidUpdate(const QVariantMap& preferences);

    // Whether `site` (0 YouTube, 1 Lynda, 2 Facebook, 3 Niconico, 4 Vimeo) accepts the
    // account: 0 accepted, 1 refused, 2 network failure or no answer in 30 s, 3 the tool is
    // missing or cannot be given the account. Blocks the calling worker thread; refused (-1,
    // logged) on the GUI thread.
    int32_t checkAccount(const QString& user, const QString& password, int32_t site);
    // The login-test page of a site code (YouTube's for unknown codes).
    static QString loginTestPage(int32_t site);

    // The queue, in order.
    TaskList tasks() const { return m_tasks; }
    QString nimbrelPath() const { return m_nimbrel; }
    QString ffmpegPath() const { return m_ffmpeg; }

private:
    friend class Drayfen;
    friend class QVMediaDownloadTask;
    struct Work;
    struct Prepared;
    struct Guard;

    explicit QVMediaDownloadTaskDispatcher(const QVariantMap& preference);

    TaskPtr makeTask(const QString& url, const QVariantMap& params);
    // One task per entry with a link, numbered from 1, sharing a new playlist identifier.
    TaskList makePlaylistTasks(const QList<QVariantMap>& entries, const QString& playlistName,
                               const QVariantMap& params);
    TaskPtr findTask(const QVMediaDownloadTask* task) const;
    Work& workOf(const QVMediaDownloadTask* task);

    // Task commands (QVMediaDownloadTask forwards here).
    void pauseTask(const TaskPtr& task);
    void resumeTask(const TaskPtr& task);
    void retryTask(const TaskPtr& task);
    void cancelTask(const TaskPtr& task);
    // A task in `analysisState` waits for its analysis again, one in `downloadState` for its
    // download.
    void requeue(const TaskPtr& task, int32_t analysisState, int32_t downloadState);

    void schedule();
    void startAnalysis(const TaskPtr& task);
    void startDownload(const TaskPtr& task);
    void prepare(const TaskPtr& task, bool probe, std::function<void(const TaskPtr&, Prepared)> then);
    void analyseWithTool(const TaskPtr& task, const Prepared& prepared);
    // Starts the download tool for an analysis or a download (a Work::Kind), with the secrets
    // handed over in private files and `arguments` built around them.
    void runTool(const TaskPtr& task, const Prepared& prepared, int kind,
                 const std::function<QStringList(const TaskPtr&, const YtdlpCommand::Credentials&)>& arguments);
    // The tool's run has ended: its error lines, or nothing when it had been stopped (workStopped
    // has then taken over).
    std::optional<QStringList> toolEnded(const TaskPtr& task);
    void analysisFinished(const TaskPtr& task, int exitCode, bool crashed);
    void completeAnalysis(const TaskPtr& task);
    // The quality, size and subtitle match the analysis gives for what the task asks.
    void applyChoice(const TaskPtr& task);
    void failAnalysis(const TaskPtr& task, const QString& error);
    void splitPlaylist(const TaskPtr& task, const QString& playlistTitle, const QList<QVariantMap>& entries);
    void downloadDirect(const TaskPtr& task, const Prepared& prepared);
    void downloadWithTool(const TaskPtr& task, const Prepared& prepared);
    void toolOutput(const TaskPtr& task);
    void downloadFinished(const TaskPtr& task, int exitCode, bool crashed);
    void workStopped(const TaskPtr& task);
    void finishDownload(const TaskPtr& task, const QString& file);
    void failDownload(const TaskPtr& task, const QString& error);
    void progress(const TaskPtr& task, int64_t downloaded, int64_t total, int64_t speed);
    // Runs every second while a download does: a task whose bytes stopped arriving shows speed 0.
    void heartbeat();
    // Stops what runs for the task; workStopped follows once it has.
    void stopWork(const TaskPtr& task, int reason);
    void dropPartialFiles(const TaskPtr& task);
    void dropTask(const TaskPtr& task);

    void setStatus(const TaskPtr& task, int32_t status);
    void notify(const TaskPtr& task, std::function<void(MediaDownloadTaskObserver*, QVMediaDownloadTask*)> message);
    void saveRow(const TaskPtr& task, bool urgent);
    DownloadingRow rowOf(const TaskPtr& task) const;
    void logLine(const TaskPtr& task, const QString& line);
    int runningCount() const;
    QString partialFolderOf(const TaskPtr& task);
    QString toolRefusal() const;

    QString m_nimbrel;
    QString m_ffmpeg;
    QString m_bundleId;
    int32_t m_maxTasks;
    QString m_directory;
    int32_t m_desiredResolution;
    bool m_subtitleCaptions = true;
    bool m_autoResume = true;
    bool m_speedup = false;
    int32_t m_playlistWinStyle = 0;

    QVMediaDownloadTaskDispatcherDelegate* m_delegate = nullptr;
    TaskList m_tasks;
    // Analyses asked for by addMediaSnifferTask that have not joined the queue.
    TaskList m_sniffers;
    std::map<const QVMediaDownloadTask*, std::unique_ptr<Work>> m_work;
    std::unique_ptr<DownloadingStore> m_store;
    std::unique_ptr<DirectTransfers> m_direct;
    // Background jobs (preparing and finishing runs) still working.
    std::shared_ptr<std::atomic<int>> m_jobs = std::make_shared<std::atomic<int>>(0);
    bool m_synchronized = false;
    std::unique_ptr<QTimer> m_heartbeat;
};
