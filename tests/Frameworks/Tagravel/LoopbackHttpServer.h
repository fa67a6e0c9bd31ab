#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A one-request-at-a-time HTTP server on 127.0.0.1 and a free port, answering from a handler on
// its own thread, so blocking clients can be tested from any thread.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<Response(const QByteArray& request)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    quint16 port() const { return m_port; }
    QByteArray address() const;
    // Every request received so far, head only (request line and headers).
    QList<QByteArray> requests() const;

private:
    void serve();

    Handler m_handler;
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
