/*
 * Carries one feedback send from checking the settings to announcing the outcome. The checks come
 * first, and each ends the run with a code of its own; after them the message is filled in, the
 * attachment built and the mail sent as a chain of steps. Locals of run() carry the state between
 * the steps, and m_request is only read, so no lock is needed. A run emits one signal, or none
 * when it was cancelled before the send step.
 */
#include "FeedBackSendWorker.h"

#include "FeedBackCollector.h"
#include "FeedbackMailSender.h"
#include "MailSettings.h"
#include "TWMailMessage.h"
#include "TellwickLog.h"

#include <QFileInfo>

FeedBackSendWorker::FeedBackSendWorker(FeedBackSendRequest request, QObject* parent)
    : QThread(parent), m_request(std::move(request))
{
}

QString FeedBackSendWorker::mailSubject(const QString& userEmail, const QString& pid)
{
    // Both values go into a single arg() call, so a "%2" inside the address stays as text and is
    // not replaced by the pid.
    return QStringLiteral("M#%1#%2#zilbeb:kueyigu#i12#Vywwzpj ciaa rwjhtdu").arg(userEmail, pid);
}

QString FeedBackSendWorker::mailBody(const QString& displayName, const QString& shortVersion,
                                     const QString& description, const QString& failedURLs)
{
    const QString header = QStringLiteral("%1 (Mac)\uFF08%2\uFF09 Feedback").arg(displayName, shortVersion);
    // The description and the URLs are appended rather than passed through arg(), so percent signs
    // in them stay as they are.
    return header + QStringLiteral("\nDescription:") + description + QStringLiteral("\n\n\n") + failedURLs +
           QStringLiteral("\n\n");
}

void FeedBackSendWorker::reportFailure(long code)
{
    qCWarning(lcTellwick) << "Error occured while sending email.errCode =" << code;
    emit sendFailed(code);
}

void FeedBackSendWorker::run()
{
    const FeedBackSendRequest& request = m_request;
    if (!request.config) {
        reportFailure(FeedBackErrorNoMailSettings);
        return;
    }
    const TellwickConfig& config = *request.config;
    const std::optional<QVariantMap> settings =
        GetAccountsInfo(config.settingsUrl, config.mailSettingsKey, config.caFile);
    if (!settings) {
        reportFailure(FeedBackErrorNoMailSettings);
        return;
    }
    // The first empty entry in this order decides the code: with address and password both
    // missing, 10003 is reported. The port is not checked; a missing one reaches leadingIntValue
    // as empty text and becomes 0.
    const std::pair<const char*, FeedBackError> required[] = {{kMailSettingHostname, FeedBackErrorNoHostname},
                                                             {kMailSettingAddress, FeedBackErrorNoAddress},
                                                             {kMailSettingPassword, FeedBackErrorNoPassword},
                                                             {kMailSettingUsername, FeedBackErrorNoUsername}};
    for (const auto& [key, code] : required) {
        if (settings->value(QLatin1String(key)).toString().isEmpty()) {
            reportFailure(code);
            return;
        }
    }

    // Each step may be the last: a cancel request stops before the next one without a report.
    bool attempted = false;
    bool sent = false;
    TWMailError error;
    TWMailMessage message;
    FeedBackCollector collector(request.workFolder, request.productLogPaths, request.bundleName,
                                request.crashFolders);
    // In a lambda a return leaves only the steps, so the code after it can still tell a cancelled
    // run, which stays silent, from a failed send.
    const auto steps = [&] {
        if (isInterruptionRequested()) {
            return;
        }
        message.setTo({{config.supportRecipient, QString()}});
        if (isInterruptionRequested()) {
            return;
        }
        message.setFrom({{settings->value(QLatin1String(kMailSettingAddress)).toString(), QString()}});
        if (isInterruptionRequested()) {
            return;
        }
        message.setSubject(mailSubject(request.userEmail, request.pid));
        if (isInterruptionRequested()) {
            return;
        }
        message.setBody(mailBody(request.displayName, request.shortVersion, request.description, request.failedURLs));
        if (isInterruptionRequested()) {
            return;
        }
        // The length only: what the user wrote stays out of the log.
        qCInfo(lcTellwick) << "Content:" << message.body().size() << "characters";
        // Without a private folder nothing is collected: the mail goes without attachment.
        const bool collecting = !request.workFolder.isEmpty();
        if (collecting && request.isSendLog) {
            collector.addLogs();
        }
        if (isInterruptionRequested()) {
            return;
        }
        if (collecting) {
            collector.addScreenshot(request.screen);
        }
        if (isInterruptionRequested()) {
            return;
        }
        if (collecting) {
            // The result is not used. With logs switched off tar fails for want of "Log", yet the
            // archive holds the screenshot, so the next step goes by whether the file exists.
            collector.compressAttachment();
        }
        if (isInterruptionRequested()) {
            return;
        }
        if (collecting && QFileInfo::exists(collector.archivePath())) {
            message.addAttachmentFromFile(collector.archivePath());
        }
        if (isInterruptionRequested()) {
            return;
        }
        // Set before the call, because from here on a cancel no longer suppresses the report.
        attempted = true;
        sent = FeedbackMailSender::send(message, *settings, config, &error);
    };
    steps();

    if (!attempted) {
        return;
    }
    if (sent) {
        emit sendSucceeded();
        return;
    }
    qCWarning(lcTellwick).noquote() << "Send feedback email failed.error =" << error.code << error.description;
    emit sendFailed(error.code);
}
