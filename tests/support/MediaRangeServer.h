#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A media server on 127.0.0.1 for the engine's tests, run by the test's event loop: HEAD and
// GET of fixed resources, byte ranges (206 with Content-Range, If-Range against the ETag), a rate
// limit per resource so a pause lands mid-file, and a record of every request. (The shared
// LoopbackHttpServer answers whole responses at once, which cannot stop mid-file.)
class MediaRangeServer : public QObject {
    Q_OBJECT
public:
    struct Resource {
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        int status = 200;
        bool ranges = true;
        QByteArray etag;
        // 0: as fast as the connection takes it.
        int bytesPerSecond = 0;
        // Without it no Content-Length is sent: the body ends when the connection closes.
        bool length = true;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;
    };

    MediaRangeServer();
    static Resource page(const QByteArray& body, const QByteArray& contentType = "text/html")
    {
        Resource resource;
        resource.body = body;
        resource.contentType = contentType;
        return resource;
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const;

    void serve(const QByteArray& path, const Resource& resource) { m_resources[path] = resource; }
    Resource& resource(const QByteArray& path) { return m_resources[path]; }
    QList<Request> requests() const { return m_requests; }

private:
    void onConnection();
    void handle(class QTcpSocket* socket, const QByteArray& head);

    QTcpServer m_server;
    QHash<QByteArray, Resource> m_resources;
    QList<Request> m_requests;
};
