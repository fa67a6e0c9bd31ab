/*
 * Holds a task's identity, its observers and its commands, but does none of the downloading.
 * Pause, resume, retry and cancel all pass through ask(), which looks up the dispatcher and lets
 * it act on the task.
 */
#include "Drayfen/QVMediaDownloadTask.h"

#include "Drayfen/DrayfenTaskInternals.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include <QUrl>

QVMediaDownloadTask::QVMediaDownloadTask() : m_internals(std::make_unique<DrayfenTaskInternals>()) {}

// Defined here because the unique_ptr member needs the complete DrayfenTaskInternals, which the
// header only declares.
QVMediaDownloadTask::~QVMediaDownloadTask() = default;

bool QVMediaDownloadTask::isHostOfSite(const QString& host, const QString& domain)
{
    QString site = domain.trimmed().toLower();
    while (site.startsWith(QLatin1Char('.'))) {
        site.remove(0, 1);
    }
    const QString name = host.toLower();
    if (site.isEmpty() || name.isEmpty()) {
        return false;
    }
    return name == site || name.endsWith(QLatin1Char('.') + site);
}

bool QVMediaDownloadTask::isSiteof(const QString& domain) const
{
    return isHostOfSite(QUrl(m_pageUrl).host(), domain);
}

void QVMediaDownloadTask::addObserver(MediaDownloadTaskObserver* observer)
{
    if (observer != nullptr && !m_observers.contains(observer)) {
        m_observers.append(observer);
    }
}

void QVMediaDownloadTask::removeObserver(MediaDownloadTaskObserver* observer)
{
    m_observers.removeAll(observer);
}

void QVMediaDownloadTask::ask(
    void (QVMediaDownloadTaskDispatcher::*command)(const std::shared_ptr<QVMediaDownloadTask>&))
{
    const std::shared_ptr<QVMediaDownloadTaskDispatcher> dispatcher = m_dispatcher.lock();
    if (!dispatcher) {
        return;
    }
    // The dispatcher supplies the owning pointer for `this`, which also keeps the task alive while
    // the command runs, even if the dispatcher drops it meanwhile.
    if (const std::shared_ptr<QVMediaDownloadTask> self = dispatcher->findTask(this)) {
        ((*dispatcher).*command)(self);
    }
}

void QVMediaDownloadTask::pause()
{
    ask(&QVMediaDownloadTaskDispatcher::pauseTask);
}

void QVMediaDownloadTask::resume()
{
    ask(&QVMediaDownloadTaskDispatcher::resumeTask);
}

void QVMediaDownloadTask::retry()
{
    ask(&QVMediaDownloadTaskDispatcher::retryTask);
}

void QVMediaDownloadTask::cancel()
{
    ask(&QVMediaDownloadTaskDispatcher::cancelTask);
}

void QVMediaDownloadTask::setBrowser(const QString& browser)
{
    m_browser = browser;
}
