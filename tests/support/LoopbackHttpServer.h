#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QTcpServer;

// An HTTP/1.1 server on 127.0.0.1 for tests, on a thread of its own, so code that blocks the
// test's thread while it waits for an answer still gets one. Each request is answered by the
// handler (on the server's thread) and recorded; the connection closes after the answer.
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with its query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool silent = false; // accept the request and never answer
        int trickleMs = 0;   // above 0: the head at once, then the body one byte each trickleMs
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port><path>".
    QString url(const QString& path) const;
    QList<Request> requests() const;
    // Waits (without an event loop of the caller's) until `count` requests arrived.
    bool waitForRequests(int count, int timeoutMs = 10000) const;

    // A redirect to `location`.
    static Response redirect(const QByteArray& location);
    // A 200 whose `body` comes one byte each `everyMs`: a server that never goes quiet.
    static Response trickle(const QByteArray& body, int everyMs);

private:
    void serve(class QTcpSocket* socket);

    Handler m_handler;
    std::unique_ptr<QThread> m_thread;
    QTcpServer* m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};
