#pragma once

#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running copy per user. The first copy holds a lock file and listens on a local socket in
// the private runtime folder; a later copy hands its arguments to the first and is told to leave.
// Two copies started together cannot both become the first: the lock decides, and a dead copy's
// lock and socket are taken over. A later copy that finds the first not listening yet tries
// again until it does. GUI thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the lock and the socket (the application's id).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The largest hand-over taken: more than any command line Linux lets a copy start with.
    static constexpr qsizetype kMaxHandOverBytes = 48 * 1024 * 1024;

    // True: this is the first copy; it takes later copies' hand-overs once listen() is called.
    // False: this copy should exit; handedOver() says whether the first copy took `arguments`
    // (it may not be reached within `timeoutMs`, or may refuse them).
    bool start(const QStringList& arguments, int timeoutMs = 15000);
    // After start() answered false: the first copy confirmed it took the arguments. Else
    // handOverError() says why not.
    bool handedOver() const { return m_handedOver; }
    QString handOverError() const { return m_handOverError; }
    // The first copy starts taking later copies' hand-overs (once; nothing on a later copy).
    void listen();

    QString socketPath() const { return m_socketPath; }

signals:
    // On the first copy, once per later copy, with what it handed over (possibly nothing).
    void argumentsReceived(const QStringList& arguments);

private:
    void readHandOver(QLocalSocket* socket);
    // False when no copy listens yet; true once the arguments were sent.
    bool handOver(const QStringList& arguments, const QDeadlineTimer& deadline);

    QString m_socketPath;
    QLockFile m_lock;
    bool m_first = false;
    bool m_handedOver = false;
    QString m_handOverError;
    std::unique_ptr<QLocalServer> m_server;
};
