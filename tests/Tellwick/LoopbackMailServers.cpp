/*
 * Runs the Python loopback servers as a child process and gives tests access to what they did.
 * start() hands the child a work folder and waits for one line of JSON, kept in m_ports. The port
 * and path getters, received() and authLog() all look things up there, so before start() they
 * yield zero or nothing. Mails and logins come back through files in the mail folder, read anew on
 * each call.
 */
#include "LoopbackMailServers.h"

#include "MailTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

LoopbackMailServers::LoopbackMailServers() = default;

// Closing the child's standard input gives it end-of-file and five seconds to exit before it is
// killed. This runs before the members are destroyed, so the temporary folder outlasts the
// servers.
LoopbackMailServers::~LoopbackMailServers()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool LoopbackMailServers::start()
{
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no temporary folder for the loopback servers";
        return false;
    }
    // Errors go to the test's own output, which leaves standard output to the JSON line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TELLWICK_TEST_PYTHON),
                    {QStringLiteral(TELLWICK_TEST_SERVERS), QStringLiteral("serve"), m_dir.path() + "/work"});
    QByteArray line;
    // One read may bring only part of the line, so the pieces are joined until a newline is seen.
    // The 30 seconds apply to each wait, not to the whole start.
    while (!line.contains('\n')) {
        if (!m_process.waitForReadyRead(30000)) {
            ADD_FAILURE() << "the loopback servers did not start: " << m_process.errorString().toStdString();
            return false;
        }
        line += m_process.readAllStandardOutput();
    }
    // Text that is not a JSON object gives an empty object, which the check below reports.
    m_ports = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
    if (m_ports.isEmpty()) {
        ADD_FAILURE() << "the loopback servers answered: " << line.toStdString();
        return false;
    }
    return true;
}

int LoopbackMailServers::smtpPort(const QString& server) const
{
    // An unknown server name gives port 0, without a test failure.
    return m_ports.value("smtp").toObject().value(server).toInt();
}

int LoopbackMailServers::httpsPort(const QString& server) const
{
    return m_ports.value("https").toObject().value(server).toInt();
}

TellwickConfig LoopbackMailServers::feedbackConfig(const QString& supportRecipient) const
{
    TellwickConfig config;
    config.settingsUrl = QStringLiteral("https://127.0.0.1:%1/interface.php?m=smtpinfo").arg(httpsPort("https"));
    config.mailSettingsKey = QString::fromLatin1(MailTestHelpers::kMailSettingsKey);
    config.supportRecipient = supportRecipient;
    config.fallbackHost = QStringLiteral("127.0.0.1");
    config.fallbackPort = static_cast<uint16_t>(smtpPort("starttls"));
    config.fallbackAddress = QString::fromUtf8(kUser);
    // The configuration holds the password as Base64 of its UTF-8 bytes.
    config.fallbackPasswordBase64 = QString::fromLatin1(QByteArray(kPassword).toBase64());
    config.caFile = caFile();
    return config;
}

QString LoopbackMailServers::caFile() const
{
    return m_ports.value("ca").toString();
}

QString LoopbackMailServers::wwwDir() const
{
    return m_ports.value("www").toString();
}

QList<LoopbackMailServers::Received> LoopbackMailServers::received(const QString& server) const
{
    const QDir folder(m_ports.value("mail").toString() + "/" + server);
    QStringList envelopes = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
    // Sorted by number, since by name "10.json" would come before "2.json".
    std::sort(envelopes.begin(), envelopes.end(), [](const QString& a, const QString& b) {
        return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt();
    });
    QList<Received> mails;
    for (const QString& name : envelopes) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QJsonObject envelope = QJsonDocument::fromJson(file.readAll()).object();
        Received mail;
        // Each envelope has its message beside it: "3.json" belongs to "3.eml".
        mail.emlPath = folder.filePath(name.section('.', 0, 0) + ".eml");
        mail.mailFrom = envelope.value("mail_from").toString();
        for (const QJsonValue& recipient : envelope.value("rcpt_tos").toArray()) {
            mail.recipients.append(recipient.toString());
        }
        mail.overTls = envelope.value("tls").toBool();
        mails.append(mail);
    }
    return mails;
}

QStringList LoopbackMailServers::authLog(const QString& server) const
{
    QFile file(m_ports.value("mail").toString() + "/" + server + "/auth.log");
    // A missing log reads as no login attempts, which tests for withheld credentials rely on.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QJsonObject LoopbackMailServers::parseMessage(const QString& emlPath)
{
    // Uses a process of its own, so it needs no running servers.
    QProcess parser;
    parser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    parser.start(QStringLiteral(TELLWICK_TEST_PYTHON),
                 {QStringLiteral(TELLWICK_TEST_SERVERS), QStringLiteral("parse"), emlPath});
    if (!parser.waitForFinished(30000) || parser.exitCode() != 0) {
        ADD_FAILURE() << "the message parser failed on " << emlPath.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
}
