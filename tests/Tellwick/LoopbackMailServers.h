#pragma once

#include "Tellwick/TellwickConfig.h"

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The loopback servers of loopback_mail_servers.py for one test: SMTP servers in several
// configurations and two HTTPS servers, all on 127.0.0.1, with certificates made at start.
// SMTP servers: "starttls" (STARTTLS required, then AUTH), "otherca" and "otherhost" (the same
// with a certificate of another CA, or for another host), "notls" (no STARTTLS, AUTH taken in the
// clear), "refusetls" (STARTTLS offered, then refused), "noehlo" (EHLO refused, no TLS, no AUTH
// needed), "loginonly" (as "starttls", offering AUTH LOGIN only), "tls" and "tls-otherca" (TLS from
// the first byte). HTTPS servers: "https" and "https-otherca", serving wwwDir().
class LoopbackMailServers {
public:
    static constexpr char kUser[] = "feedback@mail.example";
    static constexpr char kPassword[] = "s3cret-Pässword";

    struct Received {
        QString emlPath;
        QString mailFrom;
        QStringList recipients;
        bool overTls = false;
    };

    LoopbackMailServers();
    ~LoopbackMailServers();

    // Starts the servers; false (with a test failure) when they do not come up.
    bool start();

    int smtpPort(const QString& server) const;
    int httpsPort(const QString& server) const;
    // The CA every server certificate but the "other" ones chains to.
    QString caFile() const;
    QString wwwDir() const;
    // A feedback configuration for these servers: the settings service on "https", the fallback
    // account (kUser, kPassword) on "starttls", messages to `supportRecipient`.
    TellwickConfig feedbackConfig(const QString& supportRecipient) const;
    QString tempDir() const { return m_dir.path(); }

    QList<Received> received(const QString& server) const;
    // Every AUTH command the server was sent ("AUTH PLAIN") and every login it judged
    // ("login PLAIN <user> accepted").
    QStringList authLog(const QString& server) const;

    // The message in `emlPath` as read by Python's email parser.
    static QJsonObject parseMessage(const QString& emlPath);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_ports;
};
