/*
 * Gathers what a run of the external download tool needs and then runs it for a task. prepare does
 * the slow lookups (stored cookies, an optional HEAD request, the account, the browser) on the
 * thread pool and comes back to the main queue, where the result counts only while the task's Work
 * has the same session. runTool turns a Prepared into credentials and arguments and starts a
 * ToolRun with handlers for output, end and failed start. toolEnded tells a requested stop from an
 * end of the tool's own. The Work entry carries kind, session, output and stop reason between
 * these steps.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/CoreLog.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherWork.h"
#include "Drayfen/YtdlpCommand.h"

#include "Platform/AppPaths.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <atomic>

using namespace DrayfenConstants;
using namespace DispatcherWork;

namespace {

constexpr int kHeadTimeoutMs = 15000;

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
        // Blocks for up to three seconds, so this belongs on a pool thread, where prepare calls
        // it. A timeout leaves the text empty, which ends in no browser at all.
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
            // A known browser without its profile folder gives an empty name, just like a name
            // outside the table.
            return QFileInfo(entry.profile).isDir() ? name : QString();
        }
    }
    return QString();
}

} // namespace

// ---- preparing a run ----

void QVMediaDownloadTaskDispatcher::prepare(const TaskPtr& task, bool probe,
                                            std::function<void(const TaskPtr&, Prepared)> then)
{
    Work& work = workOf(task.get());
    work.kind = Work::Kind::Preparing;
    // A new session number makes the result of an earlier prepare for the same task void: two
    // calls starting from session 4 take 5 and 6, and only the result carrying 6 passes the check
    // on the main queue.
    const uint64_t session = ++work.session;
    const QString url = task->m_pageUrl;
    const QString guid = task->m_logFileID;
    const QString bundleId = m_bundleId;
    const QString browser = task->m_browser;
    const QString knownCookies = task->m_internals->cookies;
    // The store is read only when the task is marked as having cookies but their text is not in
    // memory.
    const bool storedCookies = task->m_internals->hasCookies && knownCookies.isEmpty();
    std::weak_ptr<QVMediaDownloadTaskDispatcher> weakSelf = weak_from_this();
    std::weak_ptr<QVMediaDownloadTask> weakTask = task;
    const std::shared_ptr<std::atomic<int>> jobs = m_jobs;
    // Raised before the job is queued, so synchronize cannot read zero while a job is still
    // pending. The job shares ownership of the counter and may therefore outlive the dispatcher.
    ++*jobs;
    QThreadPool::globalInstance()->start([=] {
        Prepared prepared;
        prepared.cookies = storedCookies ? AccountSource::taskCookies(guid) : knownCookies;
        if (probe) {
            prepared.headers = DirectTransfers::head(url, prepared.cookies, kHeadTimeoutMs);
        }
        prepared.account = AccountSource::accountForHost(bundleId, hostOf(url));
        prepared.browser = resolveBrowser(browser);
        // Lowered before posting to the main queue: synchronize may be holding the main thread
        // while it waits for this count.
        --*jobs;
        MainQueue::async([=] {
            const auto self = weakSelf.lock();
            const auto task = weakTask.lock();
            // Looks into m_work directly, because workOf would create a new entry for a task that
            // was removed meanwhile.
            if (!self || !task || self->m_synchronized || self->m_work.count(task.get()) == 0) {
                return;
            }
            Work& work = *self->m_work.at(task.get());
            if (work.session != session || work.kind != Work::Kind::Preparing) {
                return;
            }
            // Kept on the task, so the next prepare finds them as knownCookies and skips the
            // store.
            if (!prepared.cookies.isEmpty()) {
                task->m_internals->cookies = prepared.cookies;
            }
            then(task, prepared);
        });
    });
}

// ---- starting the download tool ----

void QVMediaDownloadTaskDispatcher::runTool(
    const TaskPtr& task, const Prepared& prepared, int kind,
    const std::function<QStringList(const TaskPtr&, const YtdlpCommand::Credentials&)>& arguments)
{
    Work& work = workOf(task.get());
    work.kind = Work::Kind(kind);
    work.output.clear();
    work.tool = std::make_unique<ToolRun>(task->m_logFileID);
    QStringList notes;
    // Must come before the arguments are built, since they are made from the credentials returned
    // here.
    const YtdlpCommand::Credentials credentials =
        work.tool->handOver(prepared.cookies, hostOf(task->m_pageUrl), prepared.account, prepared.browser, &notes);
    work.secrets = work.tool->secrets();
    for (const QString& note : notes) {
        logLine(task, note);
    }
    const QStringList list = arguments(task, credentials);
    // Joined with spaces for the log only. The process gets the list itself, so an argument
    // containing a space stays one argument.
    logLine(task, QStringLiteral("Running %1 %2").arg(m_nimbrel, list.join(QLatin1Char(' '))));
    const Guard guard{weak_from_this(), task, work.session};
    const bool analysis = work.kind == Work::Kind::Analysis;
    ToolRun::Handlers handlers;
    handlers.output =
        guard.with([analysis](QVMediaDownloadTaskDispatcher& self, const TaskPtr& task, const QByteArray& chunk) {
            // An analysis only collects its output until the tool ends; a download has the buffer
            // looked at after each chunk.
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
            // A stop requested before the failure was reported wins: the task is treated as
            // stopped, not as failed.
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

// Called once the process has ended. Returns the tool's error lines if it ended by itself, or
// nullopt if a stop was requested; workStopped has then already settled the task and the caller
// has nothing left to do. The error lines are read first because resetting the tool discards them.
std::optional<QStringList> QVMediaDownloadTaskDispatcher::toolEnded(const TaskPtr& task)
{
    Work& work = workOf(task.get());
    const QStringList errors = work.tool->errorLines();
    work.tool.reset();
    if (work.stopping != StopNone) {
        workStopped(task);
        return std::nullopt;
    }
    work.kind = Work::Kind::None;
    return errors;
}
