#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// One task's core log ("<data>/Drayfen/aLogs/<logFileID>-core.log"): the engine's own lines and
// what the download tool printed on its error output. Every line is cleaned of the task's
// secrets (the exact cookie and password texts given with setSecrets) and of cookie and
// authorization values before it is written. Any thread may write.
class CoreLog {
public:
    explicit CoreLog(const QString& logFileID);

    void setSecrets(const QStringList& secrets);
    void append(const QString& line);
    // Tool output: split into lines, each written as append would.
    void appendOutput(const QByteArray& output);

    // `text` without the given secrets, cookie and authorization values or credentials in URLs.
    static QString redact(const QString& text, const QStringList& secrets);

    // A cookie header ("a=b; c=d") and each of its values: none of them may reach a log.
    static QStringList cookieSecrets(const QString& cookies);

    QString path() const { return m_path; }

private:
    QString m_path;
    QMutex m_mutex;
    QStringList m_secrets;
};
