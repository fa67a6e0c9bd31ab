#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

// One running copy per user. The first copy holds a lock file and listens on a local socket in
// the private runtime folder; a later copy hands its arguments to the first and is told to leave.
// Two copies started together cannot both become the first: the lock decides, and a dead copy's
// lock and socket are taken over. GUI thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the lock and the socket (the application's id).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True: this is the first copy, now listening. False: `arguments` were handed to the first
    // copy (or it could not be reached within `timeoutMs`); this copy should exit.
    bool start(const QStringList& arguments, int timeoutMs = 5000);

    QString socketPath() const { return m_socketPath; }

signals:
    // On the first copy, once per later copy, with what it handed over (possibly nothing).
    void argumentsReceived(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments, int timeoutMs);

    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
