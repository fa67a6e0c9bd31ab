#include "Platform/SingleInstance.h"

#include "Platform/AppPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcSingleInstance, "castravo.instance")

namespace {

constexpr qsizetype kMaxMessage = 64 * 1024; // a hand-over is a few links

QString folder()
{
    const QString base = AppPaths::privateRuntimeDir();
    AppPaths::makePrivateFolder(base);
    return base;
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_socketPath(folder() + QLatin1Char('/') + key + QStringLiteral(".sock")),
      m_lock(folder() + QLatin1Char('/') + key + QStringLiteral(".lock"))
{
    m_lock.setStaleLockTime(0); // a lock is stale only when its process is gone
}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
    }
}

bool SingleInstance::start(const QStringList& arguments, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcSingleInstance) << "cannot take the instance lock; starting anyway";
            break;
        }
        // Another copy runs: hand over. It may still be starting, so try again until the time is up.
        if (handOver(arguments, 500)) {
            return false;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcSingleInstance) << "the running copy does not answer; leaving";
            return false;
        }
        QThread::msleep(50);
    }
    // The first copy. A socket left by a copy that died is ours to replace.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcSingleInstance) << "cannot listen for later copies:" << m_server->errorString();
        return true;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxMessage) {
                        socket->abort();
                    }
                    return;
                }
                const QJsonDocument message = QJsonDocument::fromJson(socket->readLine(kMaxMessage));
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                if (!message.isArray()) {
                    qCWarning(lcSingleInstance) << "a later copy sent something unreadable";
                    return;
                }
                QStringList received;
                for (const QJsonValue& value : message.array()) {
                    if (value.isString()) {
                        received << value.toString();
                    }
                }
                emit argumentsReceived(received);
            });
        }
    });
    return true;
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The answer says the first copy took it; without one the hand-over is tried again.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine().trimmed() == "ok";
}
