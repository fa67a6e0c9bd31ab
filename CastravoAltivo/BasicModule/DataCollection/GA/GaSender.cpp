/*
 * Runs HTTP posts on a private thread with a cap on how many are open together. Callers put
 * requests in m_queue and schedule pump, which starts as many as the cap allows; each completion
 * calls pump again, so the queue drains by itself. m_mutex guards the queue, the running count and
 * the stopped flag, and m_idle wakes those waiting for the end. Stopping is final: later posts are
 * ignored.
 */
#include "BasicModule/DataCollection/GA/GaSender.h"

#include "Basterra/IM_Logger.h"
#include "Platform/NamedSignal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <chrono>

namespace {

constexpr int kRequestTimeoutMs = 30000;

} // namespace

GaSender::GaSender(int limit) : m_limit(limit), m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("usage statistics"));
    moveToThread(m_thread.get());
    m_thread->start();
    // The manager must be created on the thread that uses it. Blocking until that is done means
    // m_network is set before the constructor returns.
    QMetaObject::invokeMethod(
        this, [this] { m_network = new QNetworkAccessManager(this); }, Qt::BlockingQueuedConnection);
    if (QCoreApplication::instance()) {
        // Before the application object goes, so no network object outlives it.
        connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { stop(); },
            Qt::DirectConnection);
    }
}

GaSender::~GaSender()
{
    stop();
}

// The flag is tested and set under the lock, so only the first call does the work, whether it
// comes from the quit signal, the destructor or a caller.
void GaSender::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            return;
        }
        m_stopped = true;
        m_queue.clear();
    }
    // Threads in waitIdle would otherwise sleep until their time-out; the stopped flag satisfies
    // their condition, so they get true.
    m_idle.notify_all();
    if (m_thread->isRunning()) {
        // The manager is deleted on its own thread. A blocking call from that same thread would
        // deadlock, hence the direct call there.
        QMetaObject::invokeMethod(
            this,
            [this] {
                delete m_network; // aborts what runs
                m_network = nullptr;
            },
            QThread::currentThread() == m_thread.get() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
}

void GaSender::post(const QUrl& url, const QByteArray& body)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            return;
        }
        m_queue.emplace_back(url, body);
    }
    QMetaObject::invokeMethod(
        this, [this] { pump(); }, Qt::QueuedConnection);
}

bool GaSender::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_stopped || (m_queue.empty() && m_running == 0); });
}

void GaSender::pump()
{
    for (;;) {
        std::pair<QUrl, QByteArray> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped || !m_network || m_queue.empty() || m_running >= m_limit) {
                return;
            }
            next = std::move(m_queue.front());
            m_queue.pop_front();
            // Counted in the same locked step as the removal, so waitIdle cannot see an empty
            // queue with nothing running while this request is about to start.
            ++m_running;
        }
        QNetworkRequest request(next.first);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
        request.setTransferTimeout(kRequestTimeoutMs);
        QNetworkReply* reply = m_network->post(request, next.second);
        NamedSignal::connect(reply, "finished()", this, [this, reply] { finished(reply); });
    }
}

void GaSender::finished(QNetworkReply* reply)
{
    // An HTTP error such as 500 still carries a status and counts as answered.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        IM_Logger::share().logInfo("sendDataToGoogleAnalytics: Failed --参数错误");
    }
    // The reply is still emitting its signal here, so it must not be deleted directly.
    reply->deleteLater();
    {
        std::lock_guard lock(m_mutex);
        --m_running;
    }
    m_idle.notify_all();
    // Fills the freed place: with a limit of 5 and 7 posted, the sixth starts when one of the
    // first five ends.
    pump();
}
