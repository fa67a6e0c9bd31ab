#pragma once

#include "TWMailAddress.h"
#include "TellwickExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A plain-text e-mail with optional file attachments, rendered as MIME by libetpan. The body is
// text/plain UTF-8 in quoted-printable; with attachments the message is multipart/mixed, each
// attachment a Base64 part. Bcc recipients are kept for the envelope and never rendered.
// Not thread-safe; one thread owns a message.
class TELLWICK_EXPORT TWMailMessage {
public:
    struct Attachment {
        QString fileName;
        QString contentType;
        QByteArray data;
    };

    QList<TWMailAddress> from() const { return m_from; }
    void setFrom(const QList<TWMailAddress>& from) { m_from = from; }
    QList<TWMailAddress> to() const { return m_to; }
    void setTo(const QList<TWMailAddress>& to) { m_to = to; }
    QList<TWMailAddress> cc() const { return m_cc; }
    void setCc(const QList<TWMailAddress>& cc) { m_cc = cc; }
    QList<TWMailAddress> bcc() const { return m_bcc; }
    void setBcc(const QList<TWMailAddress>& bcc) { m_bcc = bcc; }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }
    QString body() const { return m_body; }
    void setBody(const QString& body) { m_body = body; }
    const QList<Attachment>& attachments() const { return m_attachments; }

    // Reads the file now and attaches it under the path's last component as
    // application/octet-stream. False, with nothing attached, when the file cannot be read.
    bool addAttachmentFromFile(const QString& path);

    // Every envelope recipient in order: To, Cc, then Bcc.
    QList<TWMailAddress> allRecipients() const;

    // The message as sent in DATA (CR LF line ends, no Bcc header); empty when libetpan cannot
    // build it.
    QByteArray render() const;

private:
    QList<TWMailAddress> m_from;
    QList<TWMailAddress> m_to;
    QList<TWMailAddress> m_cc;
    QList<TWMailAddress> m_bcc;
    QString m_subject;
    QString m_body;
    QList<Attachment> m_attachments;
};
