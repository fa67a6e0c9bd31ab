#include "Platform/SingleInstance.h"

#include "Platform/AppPaths.h"
#include "Platform/NamedSignal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSingleInstance, "castravo.instance")

namespace {

// A hand-over is the later copy's command line as JSON. Linux bounds a command line by ARG_MAX (a
// quarter of the stack limit, at most 6 MB) and JSON escaping makes a control character six bytes:
// every command line the kernel lets a copy start with fits.
constexpr qsizetype kMaxMessage = SingleInstance::kMaxHandOverBytes;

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
        if (m_lock.error() == QLockFile::PermissionError) {
            qCWarning(lcSingleInstance) << "cannot write the instance lock; starting unguarded";
            break;
        }
        // Another copy holds the lock. It may still be starting: once connected, its answer is
        // awaited, never sent twice; before that, the connection is tried again.
        if (handOver(arguments, deadline)) {
            return false;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcSingleInstance) << "the running copy does not answer; leaving";
            m_handOverError = QStringLiteral("The running copy does not answer.");
            return false;
        }
        QThread::msleep(50);
    }
    m_first = true;
    return true;
}

void SingleInstance::listen()
{
    if (!m_first || m_server) {
        return;
    }
    // A socket left by a copy that died is ours to replace.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcSingleInstance) << "cannot listen for later copies:" << m_server->errorString();
        return;
    }
    NamedSignal::connect(m_server.get(), "newConnection()", this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            NamedSignal::connect(socket, "disconnected()", socket, [socket] { socket->deleteLater(); });
            connect(socket, &QIODevice::readyRead, socket, [this, socket] { readHandOver(socket); });
            // What arrived before this copy's event loop ran signals nothing more.
            readHandOver(socket);
        }
    });
}

void SingleInstance::readHandOver(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage) {
            qCWarning(lcSingleInstance) << "a later copy sent more than" << kMaxMessage << "bytes; refused";
            socket->write("refused\n");
            socket->flush();
            socket->abort();
        }
        return;
    }
    const QJsonDocument message = QJsonDocument::fromJson(socket->readLine(kMaxMessage + 2));
    // The later copy says what became of its links: it tells its user when they were not taken.
    socket->write(message.isArray() ? "ok\n" : "refused\n");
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
}

bool SingleInstance::handOver(const QStringList& arguments, const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(200)) {
        return false;
    }
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    if (message.size() > kMaxMessage) {
        m_handOverError = QStringLiteral("The links are too long to hand over (%1 bytes, at most %2).")
                              .arg(message.size())
                              .arg(kMaxMessage);
        return true;
    }
    socket.write(message + '\n');
    // Connected: the links are on their way, so this copy leaves whatever the answer; the first
    // copy answers once its event loop runs.
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    const QByteArray answer = socket.readLine().trimmed();
    if (answer == "ok") {
        m_handedOver = true;
    } else if (answer == "refused") {
        m_handOverError = QStringLiteral("The running copy could not read the links.");
    } else {
        m_handOverError = QStringLiteral("The running copy did not confirm the hand-over.");
        qCWarning(lcSingleInstance) << "the running copy did not confirm the hand-over";
    }
    return true;
}
