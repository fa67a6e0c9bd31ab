#pragma once

#include "TellwickConfig.h"
#include "TellwickExport.h"

#include <QImage>
#include <QStringList>
#include <QThread>

#include <optional>

// Error codes of a feedback send that did not reach SMTP.
enum FeedBackError : long {
    FeedBackErrorNoMailSettings = 10001,
    FeedBackErrorNoHostname = 10002,
    FeedBackErrorNoAddress = 10003,
    FeedBackErrorNoPassword = 10004,
    FeedBackErrorNoUsername = 10005,
};

// Everything one send needs, copied in on the GUI thread.
struct FeedBackSendRequest {
    bool isSendLog = false;
    QImage screen;
    QString userEmail;
    QString description;
    QString failedURLs;
    QStringList productLogPaths;
    std::optional<TellwickConfig> config;
    QString workFolder;
    QStringList crashFolders;
    QString pid;
    QString displayName;
    QString shortVersion;
    QString bundleName;
};

// One submit's worker: fetches the mail settings, composes the message, collects and packs the
// report into its work folder and sends it. Cancelled through requestInterruption(), polled
// between steps; a send once begun finishes and reports. Its signals are emitted on the worker
// thread and reach receivers on the GUI thread queued; it never waits for them.
class TELLWICK_EXPORT FeedBackSendWorker : public QThread {
    Q_OBJECT
public:
    explicit FeedBackSendWorker(FeedBackSendRequest request, QObject* parent = nullptr);

    const QString& workFolder() const { return m_request.workFolder; }

    static QString mailSubject(const QString& userEmail, const QString& pid);
    static QString mailBody(const QString& displayName, const QString& shortVersion, const QString& description,
                            const QString& failedURLs);

signals:
    void sendSucceeded();
    void sendFailed(long code);

protected:
    void run() override;

private:
    void reportFailure(long code);

    FeedBackSendRequest m_request;
};
