/*
 * Writes one task's log file a line at a time, cleaning each line of secrets first. append is the
 * single way to the file: appendOutput feeds it line by line, and it runs redact with the list
 * left by setSecrets. One mutex covers that list and the write, so secrets have to be set before
 * the first line that may contain them.
 */
#include "Drayfen/CoreLog.h"

#include "Drayfen/DrayfenPaths.h"

#include "Platform/AppPaths.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

const QString kRedacted = QStringLiteral("[REDACTED]");

} // namespace

CoreLog::CoreLog(const QString& logFileID) : m_path(DrayfenPaths::coreLogPath(logFileID)) {}

void CoreLog::setSecrets(const QStringList& secrets)
{
    QMutexLocker lock(&m_mutex);
    m_secrets.clear();
    for (const QString& secret : secrets) {
        // Very short texts would blank out ordinary words; they are still kept out of argument
        // lists, which is where they could appear.
        if (secret.size() >= 3) {
            m_secrets.append(secret);
        }
    }
}

QString CoreLog::redact(const QString& text, const QStringList& secrets)
{
    QString clean = text;
    for (const QString& secret : secrets) {
        clean.replace(secret, kRedacted);
    }
    static const QRegularExpression header(
        QStringLiteral("((?:set-)?cookies?|(?:proxy-)?authorization|--password|--cookies|password)(\\s*[:=]\\s*|\\s+)"
                       "\\S.*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    clean.replace(header, QStringLiteral("\\1\\2") + kRedacted);
    static const QRegularExpression userInfo(QStringLiteral("(\\w+://)[^/@\\s]+@"));
    clean.replace(userInfo, QStringLiteral("\\1") + kRedacted + QLatin1Char('@'));
    return clean;
}

// "a=b; c=d" gives "a=b; c=d", "b" and "d". The value is everything after the first equals sign,
// so later ones stay part of it.
QStringList CoreLog::cookieSecrets(const QString& cookies)
{
    if (cookies.isEmpty()) {
        return {};
    }
    QStringList secrets{cookies};
    for (const QString& pair : cookies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString value = pair.section(QLatin1Char('='), 1).trimmed();
        if (!value.isEmpty()) {
            secrets.append(value);
        }
    }
    return secrets;
}

void CoreLog::append(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    AppPaths::makePrivateFolder(DrayfenPaths::logFolder());
    QFile file(m_path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    file.write((stamp + QLatin1Char(' ') + redact(line, m_secrets) + QLatin1Char('\n')).toUtf8());
}

// Takes no lock itself, since append locks the non-recursive mutex for each line; lines from other
// threads may fall in between.
void CoreLog::appendOutput(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty()) {
            append(text);
        }
    }
}
