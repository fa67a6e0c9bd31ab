/*
 * Makes at most two SMTP attempts with one message, each through an account filled in from
 * scratch. If the first succeeds the call ends there; otherwise the recipients are rewritten and
 * the second account is tried, provided its settings are complete. The sender set by the caller is
 * left alone in both.
 */
#include "FeedbackMailSender.h"

#include "MailSettings.h"
#include "TWSmtpSender.h"
#include "TellwickLog.h"

bool FeedbackMailSender::send(TWMailMessage& message, const QVariantMap& settings, const TellwickConfig& config,
                              TWMailError* error)
{
    TWSmtpAccount fetched;
    fetched.server = settings.value(QString::fromLatin1(kMailSettingHostname)).toString();
    fetched.username = settings.value(QString::fromLatin1(kMailSettingUsername)).toString();
    fetched.password = settings.value(QString::fromLatin1(kMailSettingPassword)).toString();
    // The setting is text: "587" gives 587, and text that does not start with a number gives 0.
    fetched.port = leadingIntValue(settings.value(QString::fromLatin1(kMailSettingPort)).toString());
    fetched.connectionType = TWSmtpConnectionType::StartTls;
    fetched.useAuthentication = true;
    fetched.caFile = config.caFile;
    // Kept local, so the caller gets this error only when no second attempt follows.
    TWMailError firstError;
    if (TWSmtpSender::sendMessage(message, fetched, &firstError)) {
        return true;
    }

    // Copies are cleared too, so the second attempt goes to the fallback address alone. This
    // happens before the fallback settings are checked, so the caller's recipients are gone after
    // any failed first attempt.
    message.setTo({TWMailAddress{config.fallbackAddress, QString()}});
    message.setCc({});
    message.setBcc({});
    const std::optional<QString> password = decodeString(config.fallbackPasswordBase64);
    if (!password || password->isEmpty() || config.fallbackHost.isEmpty() || config.fallbackAddress.isEmpty()) {
        qCWarning(lcTellwick, "no fallback account is configured; the first attempt's error stands");
        if (error) {
            *error = firstError;
        }
        return false;
    }
    TWSmtpAccount fallback;
    fallback.server = config.fallbackHost;
    fallback.username = config.fallbackAddress;
    fallback.password = *password;
    fallback.port = config.fallbackPort;
    fallback.connectionType = TWSmtpConnectionType::StartTls;
    fallback.useAuthentication = true;
    fallback.caFile = config.caFile;
    qCInfo(lcTellwick, "first SMTP attempt failed (%d); trying the fallback account", firstError.code);
    return TWSmtpSender::sendMessage(message, fallback, error);
}
