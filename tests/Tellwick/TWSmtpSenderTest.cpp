/*
 * Sends messages with TWSmtpSender::sendMessage to loopback SMTP servers that differ in
 * encryption, certificate and login, and checks the result from both ends. The sender's side is
 * its return value, its error and its log lines. The server's side is the login log and the stored
 * mails, which show whether credentials or a message left the client at all. Two tests use a
 * QTcpServer of their own in place of these servers, one silent and one slow, to measure how long
 * an attempt may last.
 */
#include "LoopbackMailServers.h"
#include "MailTestHelpers.h"

#include "Tellwick/TWSmtpSender.h"

#include "support/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include <libetpan/libetpan.h>

namespace {

const QString kUser = QString::fromUtf8(LoopbackMailServers::kUser);
const QString kPassword = QString::fromUtf8(LoopbackMailServers::kPassword);

class TWSmtpSenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(servers.start()); }

    // The account is one that works on a server whose certificate the test CA signed. Tests for
    // failures change a single field of it, so that field is the cause of the result.
    TWSmtpAccount account(const QString& server, TWSmtpConnectionType type = TWSmtpConnectionType::StartTls,
                          bool authenticate = true) const
    {
        TWSmtpAccount account;
        account.server = QStringLiteral("127.0.0.1");
        account.port = servers.smtpPort(server);
        account.username = kUser;
        account.password = kPassword;
        account.connectionType = type;
        account.useAuthentication = authenticate;
        // The CA is made when the servers start, so the system does not know it and it has to be
        // named here.
        account.caFile = servers.caFile();
        return account;
    }

    static TWMailMessage simpleMessage()
    {
        TWMailMessage message;
        message.setFrom({{QStringLiteral("sender@mail.example"), QString()}});
        message.setTo({{QStringLiteral("support@product.example"), QString()}});
        message.setSubject(QStringLiteral("Feedback"));
        message.setBody(QStringLiteral("Hello"));
        return message;
    }

    LoopbackMailServers servers;
};

// Gives one entry per occurrence of the header, so a size of 1 also proves that it is not
// repeated. A missing header gives an empty list. The tests pass names in lower case, the form of
// the parsed object's keys.
QStringList headerValues(const QJsonObject& parsed, const char* name)
{
    QStringList values;
    for (const QJsonValue& value : parsed.value("headers").toObject().value(name).toArray()) {
        values.append(value.toString());
    }
    return values;
}

} // namespace

TEST_F(TWSmtpSenderTest, MessageWithAttachmentArrivesOverStartTls)
{
    QByteArray archive;
    // Since 7 and 256 share no factor, every byte value occurs, among them zero, CR and LF, which
    // an encoding fault would damage. The values run 0, 7, 14 and so on; i = 37 gives 259, stored
    // as 3.
    for (int i = 0; i < 3000; ++i) {
        archive.append(static_cast<char>(i * 7 % 256));
    }
    const QString archivePath = servers.tempDir() + "/pelkora/log.tar.gz";
    TestHome::writeFile(archivePath, archive);

    TWMailMessage message;
    message.setFrom({{QStringLiteral("sender@mail.example"), QString()}});
    message.setTo({{QStringLiteral("support@product.example"), QString()}});
    message.setCc({{QStringLiteral("copy@product.example"), QString()}});
    message.setBcc({{QStringLiteral("hidden@product.example"), QString()}});
    const QString subject = QStringLiteral("M#user@mail.example#4711#Überprüfung der Rückmeldung – a subject long "
                                           "enough to need more than one encoded word");
    message.setSubject(subject);
    // A lone "." line would end DATA early unless it is stuffed; a long line needs soft breaks.
    const QString body = QStringLiteral("Castravo (Mac)（1.0） Feedback\nDescription:Grüße\n.\n") + QString(200, u'x') +
                         QStringLiteral("\n\n\n\n\n");
    message.setBody(body);
    ASSERT_TRUE(message.addAttachmentFromFile(archivePath));
    // A file that does not exist is refused, and the part count further down shows that it left
    // nothing in the message.
    EXPECT_FALSE(message.addAttachmentFromFile(servers.tempDir() + "/missing.tar.gz"));

    TWMailError error;
    ASSERT_TRUE(TWSmtpSender::sendMessage(message, account("starttls"), &error)) << error.description.toStdString();

    const QList<LoopbackMailServers::Received> mails = servers.received("starttls");
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].mailFrom, QStringLiteral("sender@mail.example"));
    // The envelope names the To, Cc and Bcc recipients in this order; the Bcc address has to be
    // here to get its copy.
    EXPECT_EQ(mails[0].recipients,
              QStringList({"support@product.example", "copy@product.example", "hidden@product.example"}));
    EXPECT_EQ(servers.authLog("starttls"),
              QStringList({"AUTH PLAIN", QStringLiteral("login PLAIN %1 accepted").arg(kUser)}));

    const QJsonObject parsed = LoopbackMailServers::parseMessage(mails[0].emlPath);
    EXPECT_EQ(parsed.value("defects").toInt(), 0);
    EXPECT_EQ(parsed.value("content_type").toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(headerValues(parsed, "from"), QStringList({"sender@mail.example"}));
    EXPECT_EQ(headerValues(parsed, "to"), QStringList({"support@product.example"}));
    EXPECT_EQ(headerValues(parsed, "cc"), QStringList({"copy@product.example"}));
    EXPECT_TRUE(headerValues(parsed, "bcc").isEmpty());
    EXPECT_EQ(headerValues(parsed, "subject"), QStringList({subject}));
    EXPECT_EQ(headerValues(parsed, "mime-version"), QStringList({"1.0"}));
    EXPECT_EQ(headerValues(parsed, "date").size(), 1);
    EXPECT_EQ(headerValues(parsed, "message-id").size(), 1);
    // The raw bytes are searched as well, because the hidden address must not appear in any part
    // of the message, not just not in a Bcc header.
    QFile raw(mails[0].emlPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("hidden@product.example"));

    const QJsonArray parts = parsed.value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject text = parts[0].toObject();
    EXPECT_EQ(text.value("content_type").toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(text.value("charset").toString(), QStringLiteral("utf-8"));
    EXPECT_EQ(text.value("transfer_encoding").toString(), QStringLiteral("quoted-printable"));
    // The parser's JSON carries each payload as Base64 so that arbitrary bytes survive; this is
    // separate from the transfer encoding checked above.
    const QByteArray sentText = QByteArray::fromBase64(text.value("payload").toString().toLatin1());
    // Mail lines end in CRLF while the body was set with LF, so the line ends are made equal
    // before comparing. The five newlines at the end must survive too.
    EXPECT_EQ(QString::fromUtf8(sentText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), body);
    const QJsonObject attachment = parts[1].toObject();
    EXPECT_EQ(attachment.value("content_type").toString(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(attachment.value("transfer_encoding").toString(), QStringLiteral("base64"));
    EXPECT_EQ(attachment.value("disposition").toString(), QStringLiteral("attachment"));
    // Only the file's own name is sent, without the folders it came from.
    EXPECT_EQ(attachment.value("filename").toString(), QStringLiteral("log.tar.gz"));
    EXPECT_EQ(QByteArray::fromBase64(attachment.value("payload").toString().toLatin1()), archive);
}

TEST_F(TWSmtpSenderTest, MessageWithoutAttachmentIsOneTextPart)
{
    TWMailError error;
    ASSERT_TRUE(TWSmtpSender::sendMessage(simpleMessage(), account("starttls"), &error));
    const QList<LoopbackMailServers::Received> mails = servers.received("starttls");
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject parsed = LoopbackMailServers::parseMessage(mails[0].emlPath);
    EXPECT_EQ(parsed.value("content_type").toString(), QStringLiteral("text/plain"));
    // A message without a multipart container still counts as one part in the parser's answer.
    ASSERT_EQ(parsed.value("parts").toArray().size(), 1);
    EXPECT_EQ(parsed.value("parts")[0].toObject().value("charset").toString(), QStringLiteral("utf-8"));
}

TEST_F(TWSmtpSenderTest, AuthenticationMechanismFollowsTheServer)
{
    // LOGIN only when it is offered without PLAIN; TLS from the first byte also authenticates.
    ASSERT_TRUE(TWSmtpSender::sendMessage(simpleMessage(), account("loginonly"), nullptr));
    EXPECT_EQ(servers.authLog("loginonly"),
              QStringList({"AUTH LOGIN", QStringLiteral("login LOGIN %1 accepted").arg(kUser)}));
    // The connection type has to suit the server: this one expects the TLS handshake at once,
    // without a greeting in the clear. The error pointer may be null, as here.
    ASSERT_TRUE(TWSmtpSender::sendMessage(simpleMessage(), account("tls", TWSmtpConnectionType::Tls), nullptr));
    EXPECT_EQ(servers.received("tls").size(), 1);
    EXPECT_EQ(servers.authLog("tls"),
              QStringList({"AUTH PLAIN", QStringLiteral("login PLAIN %1 accepted").arg(kUser)}));
}

TEST_F(TWSmtpSenderTest, RefusedLoginIsReported)
{
    TWSmtpAccount wrong = account("starttls");
    wrong.password = QStringLiteral("not the password");
    TWMailError error;
    EXPECT_FALSE(TWSmtpSender::sendMessage(simpleMessage(), wrong, &error));
    EXPECT_EQ(error.description, QStringLiteral("Invalid username or password"));
    // Either code may stand for a refused login, while the description is the same for both.
    EXPECT_TRUE(error.code == MAILSMTP_ERROR_AUTH_LOGIN || error.code == MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED)
        << error.code;
    EXPECT_TRUE(servers.received("starttls").isEmpty());
}

TEST_F(TWSmtpSenderTest, UnverifiedOrUnencryptedServersGetNoCredentials)
{
    struct Case {
        const char* server;
        TWSmtpConnectionType type;
        // The libetpan code to expect, or -1 where any code but "no error" will do.
        int code;
    };
    // The first three servers fail the certificate check. The others never get as far as TLS, and
    // "notls" would even take the login in the clear, so the client itself must hold it back.
    const Case cases[] = {
        {"otherca", TWSmtpConnectionType::StartTls, MAILSMTP_ERROR_SSL},
        {"otherhost", TWSmtpConnectionType::StartTls, MAILSMTP_ERROR_SSL},
        {"tls-otherca", TWSmtpConnectionType::Tls, MAILSMTP_ERROR_SSL},
        {"notls", TWSmtpConnectionType::StartTls, MAILSMTP_ERROR_STARTTLS_NOT_SUPPORTED},
        {"refusetls", TWSmtpConnectionType::StartTls, -1},
        {"noehlo", TWSmtpConnectionType::StartTls, MAILSMTP_ERROR_STARTTLS_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Made anew for each server, which empties the list, so a "not trusted" line cannot come
        // from an earlier case.
        MailTestHelpers::LogCapture log;
        TWMailError error;
        EXPECT_FALSE(TWSmtpSender::sendMessage(simpleMessage(), account(c.server, c.type), &error));
        if (c.code >= 0) {
            EXPECT_EQ(error.code, c.code) << error.description.toStdString();
        } else {
            EXPECT_NE(error.code, MAILSMTP_NO_ERROR);
        }
        EXPECT_FALSE(error.description.isEmpty());
        // Stronger than finding no accepted login: not even an AUTH command may have been sent.
        EXPECT_TRUE(servers.authLog(c.server).isEmpty()) << servers.authLog(c.server).join('|').toStdString();
        EXPECT_TRUE(servers.received(c.server).isEmpty());
        if (c.code == MAILSMTP_ERROR_SSL) {
            EXPECT_FALSE(log.lineContaining("not trusted").isEmpty());
        }
    }
    // Without the test CA, the right server is not trusted either.
    TWSmtpAccount systemTrustOnly = account("starttls");
    systemTrustOnly.caFile.clear();
    TWMailError error;
    EXPECT_FALSE(TWSmtpSender::sendMessage(simpleMessage(), systemTrustOnly, &error));
    EXPECT_EQ(error.code, MAILSMTP_ERROR_SSL);
    // No case above connects to "starttls", so its log is still empty unless this attempt sent a
    // login.
    EXPECT_TRUE(servers.authLog("starttls").isEmpty());
}

TEST_F(TWSmtpSenderTest, RefusedEhloFallsBackToHelo)
{
    TWMailError error;
    // Without TLS and login nothing depends on the extensions EHLO would announce, so HELO is
    // enough. The same server fails in the test above, where STARTTLS is required.
    ASSERT_TRUE(
        TWSmtpSender::sendMessage(simpleMessage(), account("noehlo", TWSmtpConnectionType::Plain, false), &error))
        << error.description.toStdString();
    const QList<LoopbackMailServers::Received> mails = servers.received("noehlo");
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails[0].overTls);
    EXPECT_EQ(mails[0].recipients, QStringList({"support@product.example"}));
}

TEST_F(TWSmtpSenderTest, UnusableAddressesAndPortsFailBeforeConnecting)
{
    TWMailMessage injected = simpleMessage();
    // Passed on as it is, this address would end the RCPT line early and put a second RCPT command
    // on the wire.
    injected.setTo({{QStringLiteral("support@product.example>\r\nRCPT TO:<other@mail.example"), QString()}});
    TWMailError error;
    EXPECT_FALSE(TWSmtpSender::sendMessage(injected, account("starttls"), &error));
    EXPECT_FALSE(error.description.isEmpty());

    // The last value is 25 once cut to 16 bits, and -1 becomes 65535, so the range has to be
    // checked before the port is narrowed.
    for (const int port : {0, -1, 65536 + 25}) {
        TWSmtpAccount badPort = account("starttls");
        badPort.port = port;
        EXPECT_FALSE(TWSmtpSender::sendMessage(simpleMessage(), badPort, &error)) << port;
        // The code is that of a refused connection, though no connection is tried.
        EXPECT_EQ(error.code, MAILSMTP_ERROR_CONNECTION_REFUSED);
    }
    EXPECT_TRUE(servers.authLog("starttls").isEmpty());
}

TEST_F(TWSmtpSenderTest, NoSecretOrUserTextIsLogged)
{
    // Covers a failed and a successful send, since the two can log different things.
    MailTestHelpers::LogCapture log;
    TWSmtpAccount wrong = account("starttls");
    wrong.password = QStringLiteral("wrong-Secret-1");
    TWMailMessage message = simpleMessage();
    message.setBody(QStringLiteral("private body text"));
    EXPECT_FALSE(TWSmtpSender::sendMessage(message, wrong, nullptr));
    EXPECT_TRUE(TWSmtpSender::sendMessage(message, account("starttls"), nullptr));
    // Without this check a sender that logs nothing would pass the loop below without proving
    // anything.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& secret : {QStringLiteral("wrong-Secret-1"), kPassword, kUser, QStringLiteral("private body"),
                                  QStringLiteral("sender@mail.example"), QStringLiteral("support@product.example")}) {
        EXPECT_TRUE(log.lineContaining(secret).isEmpty()) << log.lineContaining(secret).toStdString();
    }
}

TEST_F(TWSmtpSenderTest, AServerThatNeverAnswersIsGivenUpOnTime)
{
    // Takes connections and never answers, as a stuck server does.
    QTcpServer silent;
    // The system completes connections to a listening socket by itself, so the client connects and
    // then waits for a greeting, although no event loop runs here.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    for (const TWSmtpConnectionType type :
         {TWSmtpConnectionType::Plain, TWSmtpConnectionType::StartTls, TWSmtpConnectionType::Tls}) {
        SCOPED_TRACE(int(type));
        TWSmtpAccount stuck = account("starttls", type);
        // Replaces the port of the real server; the other account fields stay usable.
        stuck.port = silent.serverPort();
        stuck.timeoutSeconds = 2;
        TWMailError error;
        QElapsedTimer attempt;
        attempt.start();
        EXPECT_FALSE(TWSmtpSender::sendMessage(simpleMessage(), stuck, &error));
        // The lower bound shows that the sender waited for its two seconds and did not fail at
        // once for another reason. The upper one leaves room for a slow machine.
        EXPECT_GE(attempt.elapsed(), 1500);
        EXPECT_LT(attempt.elapsed(), 10000);
        EXPECT_NE(error.code, MAILSMTP_NO_ERROR);
    }
}

TEST_F(TWSmtpSenderTest, TheWholeAttemptIsHeldToItsTimeOut)
{
    QTcpServer slow;
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    QObject::connect(&slow, &QTcpServer::newConnection, [&slow] {
        QTcpSocket* socket = slow.nextPendingConnection();
        socket->write("220 slow.example ESMTP\r\n");
        // Answers each command line after a second, as a loaded server might: each wait alone is
        // short, the whole exchange takes longer than the attempt may.
        auto pending = std::make_shared<QByteArray>();
        // Shared pointers, because this state must outlive the connection handler; the copies in
        // the readyRead handler keep it for as long as that handler is connected.
        auto inData = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pending, inData] {
            *pending += socket->readAll();
            qsizetype end = 0;
            // A read may bring half a line or several, so only complete lines are taken and the
            // rest waits in the buffer.
            while ((end = pending->indexOf("\r\n")) >= 0) {
                const QByteArray line = pending->left(end);
                pending->remove(0, end + 2);
                // Lines of the message itself get no reply; only the lone "." that ends them does.
                if (*inData && line != ".") {
                    continue;
                }
                // Chosen before the state changes: "." is answered as the end of the data, then
                // switches back to commands, while "DATA" gets 354 and switches to message lines.
                const QByteArray reply = *inData                   ? "250 queued\r\n"
                                         : line.startsWith("DATA") ? "354 go on\r\n"
                                                                   : "250 ok\r\n";
                *inData = line.startsWith("DATA");
                // Tied to the socket, so a reply still due when the socket is destroyed is
                // dropped. The text is captured by value, as the local is gone by then.
                QTimer::singleShot(1000, socket, [socket, reply] { socket->write(reply); });
            }
        });
    });
    // The local variable hides the fixture's method of the same name, hence "this->".
    TWSmtpAccount account = this->account("starttls", TWSmtpConnectionType::Plain, false);
    account.port = slow.serverPort();
    // EHLO, MAIL, RCPT and DATA alone take four seconds at one second each, so a limit applied to
    // each wait would never strike, while one for the whole attempt must.
    account.timeoutSeconds = 3;
    TWMailError error;
    QElapsedTimer attempt;
    attempt.start();
    // The server is served by this thread's event loop.
    auto answer =
        std::async(std::launch::async, [&] { return TWSmtpSender::sendMessage(simpleMessage(), account, &error); });
    // Sending blocks its thread, so it runs on another one while this loop keeps the server
    // answering. The locals captured by reference stay valid because the test does not leave
    // before the result is ready.
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(answer.get());
    // The three seconds allowed, plus some slack for a loaded machine.
    EXPECT_LT(attempt.elapsed(), 5500);
}
