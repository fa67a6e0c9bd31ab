/*
 * Answers HTTP requests from a table of resources, one request per connection. onConnection
 * gathers bytes until the header block is complete and passes it to handle, which records the
 * request, picks status, headers and body, and then either writes everything at once or feeds the
 * body out from a timer. Everything runs from socket and timer signals, so the thread that owns
 * the server must keep its event loop turning. The resource is copied while answering, so changing
 * it later affects only requests that come after.
 */
#include "support/MediaRangeServer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

MediaRangeServer::MediaRangeServer()
{
    // Port 0 lets the system pick a free port, which port() and url() then report.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &MediaRangeServer::onConnection);
}

QString MediaRangeServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void MediaRangeServer::onConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained
    // until it gives null.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            // A request may arrive in several pieces, and bytes may follow the header block. The
            // property keeps a later readyRead from answering the same socket twice.
            if (end >= 0 && !socket->property("answered").toBool()) {
                socket->setProperty("answered", true);
                handle(socket, buffer->left(end));
            }
        });
    }
}

void MediaRangeServer::handle(QTcpSocket* socket, const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    // value() gives an empty array for a missing word, so a malformed first line doesn't index out
    // of range. Trimming also removes the '\r' left by splitting at '\n'.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            // Names are stored in lower case because the lookups below use "range" and "if-range".
            // A repeated header keeps its last value.
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
    }
    // Recorded before the lookup, so requests that end in 404 are listed too, with the query still
    // in the path.
    m_requests.append(request);
    // The query is dropped for the lookup: "/a.mp4?x=1" finds "/a.mp4".
    const QByteArray path = QUrl(QString::fromLatin1(request.path)).path().toLatin1();

    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray extra;
    Resource resource;
    if (!m_resources.contains(path)) {
        status = "404 Not Found";
        body = "not here";
        resource.contentType = "text/plain";
    } else {
        resource = m_resources.value(path);
        body = resource.body;
        if (resource.status != 200) {
            status = QByteArray::number(resource.status) + (resource.status == 401 ? " Unauthorized" : " Error");
        } else {
            // Only a single range with a start matches. "bytes=-500" or a list of ranges falls
            // through to the whole body with 200.
            static const QRegularExpression form(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
            const QRegularExpressionMatch range = form.match(QString::fromLatin1(request.headers.value("range")));
            const QByteArray ifRange = request.headers.value("if-range");
            const bool rangeAllowed = resource.ranges && (ifRange.isEmpty() || ifRange == resource.etag);
            if (range.hasMatch() && rangeAllowed) {
                const qint64 from = range.captured(1).toLongLong();
                qint64 to = range.captured(2).isEmpty() ? body.size() - 1 : range.captured(2).toLongLong();
                // For a body of 1000 bytes, "bytes=900-2000" is cut to 900-999 and sends 100
                // bytes, while "bytes=1000-" starts past the end and gets 416.
                to = std::min<qint64>(to, body.size() - 1);
                if (from >= body.size() || from > to) {
                    status = "416 Range Not Satisfiable";
                    extra += "Content-Range: bytes */" + QByteArray::number(body.size()) + "\r\n";
                    body.clear();
                } else {
                    status = "206 Partial Content";
                    extra += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' +
                             QByteArray::number(resource.body.size()) + "\r\n";
                    body = body.mid(from, to - from + 1);
                }
            }
            if (resource.ranges) {
                extra += "Accept-Ranges: bytes\r\n";
            }
            if (!resource.etag.isEmpty()) {
                extra += "ETag: " + resource.etag + "\r\n";
            }
        }
    }
    // Measured before the body is cleared for HEAD, so HEAD reports the length GET would send.
    const QByteArray length =
        resource.length ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n" : QByteArray();
    QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Type: " + resource.contentType + "\r\n" + length + extra +
                          "Connection: close\r\n\r\n";
    if (request.method == "HEAD") {
        body.clear();
    }
    if (resource.bytesPerSecond <= 0 || body.isEmpty()) {
        socket->write(response + body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(response);
    // Slices every 20 ms; the timer dies with the socket.
    auto* timer = new QTimer(socket);
    auto remaining = std::make_shared<QByteArray>(body);
    // There are 50 ticks a second: 100000 bytes per second gives slices of 2000. The minimum of 1
    // keeps rates below 50 from producing empty slices and never finishing.
    const qsizetype slice = std::max<qsizetype>(1, resource.bytesPerSecond / 50);
    QPointer<QTcpSocket> guard = socket;
    connect(timer, &QTimer::timeout, socket, [guard, timer, remaining, slice] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // When the client reads slowly, ticks are skipped while more than four slices wait unsent,
        // so the rest of the body is not piled up in the socket's buffer.
        if (guard->bytesToWrite() > slice * 4) {
            return;
        }
        guard->write(remaining->left(slice));
        remaining->remove(0, slice);
        if (remaining->isEmpty()) {
            timer->stop();
            guard->disconnectFromHost();
        }
    });
    timer->start(20);
}
