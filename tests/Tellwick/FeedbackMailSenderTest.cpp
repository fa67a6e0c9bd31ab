/*
 * Sends a feedback report through FeedbackMailSender::send to real SMTP servers on the loopback
 * interface and checks what those servers recorded. The fixture starts a new set of servers for
 * each test, so the login log and the mail folder begin empty. A send tries the given account
 * first and the account in the configuration second. Both are on the "starttls" server here, so
 * one login log shows both attempts in order.
 */
#include "LoopbackMailServers.h"
#include "MailTestHelpers.h"

#include "Tellwick/FeedbackMailSender.h"
#include "Tellwick/MailSettings.h"

#include "support/TestHome.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <libetpan/libetpan.h>

namespace {

const QString kUser = QString::fromUtf8(LoopbackMailServers::kUser);
// The password holds a non-ASCII letter, so the bytes must be decoded as UTF-8; read as Latin-1,
// the "ä" would become two characters.
const QString kPassword = QString::fromUtf8(LoopbackMailServers::kPassword);
const QString kSupport = QStringLiteral("support@product.example");

class FeedbackMailSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(servers.start());
        // Must follow start(): the ports and the CA path in the configuration come from the
        // servers' answer.
        config = servers.feedbackConfig(kSupport);
    }

    // The settings of an account on the "starttls" server that logs in with `password`.
    QVariantMap settings(const QString& password) const
    {
        // Every value is a string, the port too, because the fetched settings are XML text and the
        // map is compared with them as a whole.
        return {{"hostname", QStringLiteral("127.0.0.1")},
                {"port", QString::number(servers.smtpPort("starttls"))},
                {"username", kUser},
                {"password", password},
                {"address", QStringLiteral("sender@mail.example")}};
    }

    TWMailMessage message() const
    {
        TWMailMessage message;
        message.setFrom({{QStringLiteral("sender@mail.example"), QString()}});
        message.setTo({{kSupport, QString()}});
        message.setSubject(QStringLiteral("Feedback"));
        message.setBody(QStringLiteral("Description:it works"));
        return message;
    }

    LoopbackMailServers servers;
    TellwickConfig config;
};

} // namespace

TEST_F(FeedbackMailSenderTest, FetchedAccountSendsTheReport)
{
    // The settings URL in the configuration points at this file name, and its key is the one the
    // document is scrambled with.
    TestHome::writeFile(servers.wwwDir() + "/interface.php", MailTestHelpers::settingsDocument(settings(kPassword)));
    const std::optional<QVariantMap> fetched =
        GetAccountsInfo(config.settingsUrl, config.mailSettingsKey, config.caFile);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, settings(kPassword));

    TWMailMessage report = message();
    const QString archive = servers.tempDir() + "/log.tar.gz";
    // The length is passed because the fourth byte is zero, where a constructor without it would
    // stop.
    TestHome::writeFile(archive, QByteArray("\x1f\x8b\x08\x00 archive", 13));
    ASSERT_TRUE(report.addAttachmentFromFile(archive));
    TWMailError error;
    ASSERT_TRUE(FeedbackMailSender::send(report, *fetched, config, &error)) << error.description.toStdString();
    const QList<LoopbackMailServers::Received> mails = servers.received("starttls");
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].recipients, QStringList({kSupport}));
    // The body is one part and the archive the other.
    EXPECT_EQ(LoopbackMailServers::parseMessage(mails[0].emlPath).value("parts").toArray().size(), 2);
}

TEST_F(FeedbackMailSenderTest, RefusedLoginFallsBackToTheConfiguredAccount)
{
    TWMailMessage report = message();
    TWMailError error;
    ASSERT_TRUE(FeedbackMailSender::send(report, settings(QStringLiteral("wrong")), config, &error));
    // Two lines per attempt: the refused pair is the given account, the accepted pair the
    // fallback.
    EXPECT_EQ(servers.authLog("starttls"),
              QStringList({"AUTH PLAIN", QStringLiteral("login PLAIN %1 refused").arg(kUser), "AUTH PLAIN",
                           QStringLiteral("login PLAIN %1 accepted").arg(kUser)}));
    const QList<LoopbackMailServers::Received> mails = servers.received("starttls");
    ASSERT_EQ(mails.size(), 1);
    // The message now goes to the fallback account; the sender stays.
    EXPECT_EQ(mails[0].recipients, QStringList({kUser}));
    EXPECT_EQ(mails[0].mailFrom, QStringLiteral("sender@mail.example"));
    EXPECT_EQ(LoopbackMailServers::parseMessage(mails[0].emlPath).value("headers")["to"][0].toString(), kUser);
    // The new recipient is written into the caller's own message, not into a copy.
    EXPECT_EQ(report.to(), QList<TWMailAddress>({{kUser, QString()}}));
}

TEST_F(FeedbackMailSenderTest, WithoutFallbackPasswordTheFirstErrorStands)
{
    for (const QString& stored : {QString(), QStringLiteral("not base64!"), QStringLiteral("")}) {
        // None of these values yields a password to try, so the error of the first account must
        // come back.
        config.fallbackPasswordBase64 = stored;
        TWMailMessage report = message();
        TWMailError error;
        EXPECT_FALSE(FeedbackMailSender::send(report, settings(QStringLiteral("wrong")), config, &error));
        EXPECT_EQ(error.description, QStringLiteral("Invalid username or password"));
        EXPECT_NE(error.code, MAILSMTP_NO_ERROR);
    }
    // One refused login per send, and no second attempt.
    EXPECT_EQ(servers.authLog("starttls").filter("refused").size(), 3);
    EXPECT_TRUE(servers.authLog("starttls").filter("accepted").isEmpty());
    EXPECT_TRUE(servers.received("starttls").isEmpty());
}

TEST_F(FeedbackMailSenderTest, BothAttemptsFailingReportTheLastError)
{
    // A first account that cannot even connect (no port in the settings), a fallback that is refused.
    QVariantMap noPort = settings(kPassword);
    noPort.remove("port");
    // Valid Base64 of a wrong password, so the fallback is really tried and gets as far as the
    // login.
    config.fallbackPasswordBase64 = QString::fromLatin1(QByteArray("wrong").toBase64());
    TWMailMessage report = message();
    TWMailError error;
    EXPECT_FALSE(FeedbackMailSender::send(report, noPort, config, &error));
    // The first attempt never reaches a login, so this text can come only from the second one.
    EXPECT_EQ(error.description, QStringLiteral("Invalid username or password"));
    EXPECT_TRUE(servers.received("starttls").isEmpty());
}
