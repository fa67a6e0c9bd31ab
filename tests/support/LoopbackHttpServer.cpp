/*
 * Answers HTTP requests from a QTcpServer that lives on a private thread. The constructor starts
 * that thread and listens on it before returning; each new socket goes to serve(), which gathers
 * bytes until a request is whole, records it, asks the handler and writes the answer. The request
 * list is shared between threads and guarded by the mutex, while the port is set once during
 * construction and only read afterwards. The destructor deletes the server on its own thread first
 * and stops the thread second.
 */
#include "support/LoopbackHttpServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)), m_thread(new QThread)
{
    m_server = new QTcpServer;
    m_server->moveToThread(m_thread.get());
    m_thread->start();
    // Blocks until the lambda has run over there, so m_port already holds the port the system
    // picked when the constructor returns. The thread must be running by now, or this call would
    // wait for ever.
    QMetaObject::invokeMethod(
        m_server,
        [this] {
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                // One signal can stand for several waiting connections, so the queue is emptied
                // each time.
                while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                    serve(socket);
                }
            });
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Sockets and their timers are children of the server and belong to its thread, so they are
    // deleted there. This has to come before quit(): once the event loop has ended nothing would
    // run the lambda.
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString LoopbackHttpServer::url(const QString& path) const
{
    // The path goes in last, so a percent escape in it, such as %20, is not taken for a place
    // marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // The count is checked before the deadline: requests that are already recorded give true even
    // with a timeout of 0. Each round takes the mutex only for the copy, so the server can record
    // in between.
    while (requests().size() < count) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

LoopbackHttpServer::Response LoopbackHttpServer::redirect(const QByteArray& location)
{
    Response response;
    response.status = 302;
    response.headers.append({"Location", location});
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::trickle(const QByteArray& body, int everyMs)
{
    Response response;
    response.body = body;
    response.trickleMs = everyMs;
    return response;
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    socket->setParent(m_server);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        // A request may come in several pieces. Each piece is added to the connection's buffer and
        // the parse starts again from the beginning until head and body are complete.
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        Request request;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        // value() gives an empty array for a part that is not there, so a short first line leaves
        // the method or path empty instead of reading out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                    length = value.toLongLong();
                }
            }
        }
        // With the blank line at offset 50 and a Content-Length of 10, 50 + 4 + 10 = 64 bytes are
        // needed. Without that header the length stays 0 and the request ends with its head.
        if (buffer->size() < end + 4 + length) {
            return; // the rest of the body is on its way
        }
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        {
            // Recorded before the handler runs, so silent requests count too. The lock ends with
            // this block, which lets a handler call requests() without a deadlock.
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
        }
        const Response response = m_handler ? m_handler(request) : Response{};
        if (response.silent) {
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
        }
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (response.trickleMs <= 0) {
            socket->write(head + response.body);
            // Closes only after the bytes already handed to write() have gone out.
            socket->disconnectFromHost();
            return;
        }
        socket->write(head);
        // As a child of the socket the timer ends with it. The position sits behind a shared
        // pointer because the lambda's own captures are const.
        auto* trickle = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(trickle, &QTimer::timeout, socket, [socket, trickle, sent, body = response.body] {
            // A body of 3 bytes at 100 ms goes out at about 100, 200 and 300 ms, and the tick at
            // 400 ms closes the connection.
            if (*sent >= body.size()) {
                trickle->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        trickle->start(response.trickleMs);
    });
}
