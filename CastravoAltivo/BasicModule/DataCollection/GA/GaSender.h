#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// Posts request bodies on a thread of its own, at most `limit` at once, the rest queued in order.
// `post` and `waitIdle` may be called from any thread; the network work happens on the sender's
// thread only. A request that gets no answer is logged and dropped.
class GaSender : public QObject {
    Q_OBJECT
public:
    explicit GaSender(int limit);
    ~GaSender() override; // stops the thread; what is still queued is dropped

    void post(const QUrl& url, const QByteArray& body);
    // Waits until nothing is queued or running, `timeoutMs` at the most; false on time-out.
    bool waitIdle(int timeoutMs);
    // Ends the thread (also when the application quits).
    void stop();

private:
    void pump(); // sender thread
    void finished(QNetworkReply* reply);

    const int m_limit;
    std::unique_ptr<QThread> m_thread;
    QNetworkAccessManager* m_network = nullptr; // sender thread
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::pair<QUrl, QByteArray>> m_queue;
    int m_running = 0;
    bool m_stopped = false;
};
