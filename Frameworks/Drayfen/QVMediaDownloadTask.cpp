#include "Drayfen/QVMediaDownloadTask.h"

#include "Drayfen/DrayfenTaskInternals.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include <QUrl>

QVMediaDownloadTask::QVMediaDownloadTask() : m_internals(std::make_unique<DrayfenTaskInternals>()) {}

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

namespace {

template <class Command> void forward(QVMediaDownloadTask* task, const std::weak_ptr<QVMediaDownloadTaskDispatcher>& owner,
                                      Command command)
{
    const std::shared_ptr<QVMediaDownloadTaskDispatcher> dispatcher = owner.lock();
    if (dispatcher) {
        command(*dispatcher, task);
    }
}

} // namespace

void QVMediaDownloadTask::pause()
{
    forward(this, m_dispatcher, [](QVMediaDownloadTaskDispatcher& d, QVMediaDownloadTask* t) {
        if (auto task = d.findTask(t)) {
            d.pauseTask(task);
        }
    });
}

void QVMediaDownloadTask::resume()
{
    forward(this, m_dispatcher, [](QVMediaDownloadTaskDispatcher& d, QVMediaDownloadTask* t) {
        if (auto task = d.findTask(t)) {
            d.resumeTask(task);
        }
    });
}

void QVMediaDownloadTask::retry()
{
    forward(this, m_dispatcher, [](QVMediaDownloadTaskDispatcher& d, QVMediaDownloadTask* t) {
        if (auto task = d.findTask(t)) {
            d.retryTask(task);
        }
    });
}

void QVMediaDownloadTask::cancel()
{
    forward(this, m_dispatcher, [](QVMediaDownloadTaskDispatcher& d, QVMediaDownloadTask* t) {
        if (auto task = d.findTask(t)) {
            d.cancelTask(task);
        }
    });
}

void QVMediaDownloadTask::setBrowser(const QString& browser)
{
    m_browser = browser;
}
