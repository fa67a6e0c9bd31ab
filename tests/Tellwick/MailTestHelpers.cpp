/*
 * Builds scrambled settings replies, lists archives, writes files with set permissions and records
 * Qt's log output for the mail tests. Qt takes a plain function as its message handler, so the
 * recorded lines live in globals behind a mutex and not in the LogCapture object.
 */
#include "MailTestHelpers.h"

#include "support/TestHome.h"

#include <QFile>
#include <QMutex>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace MailTestHelpers {

namespace {

QMutex captureMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The lock is released before the previous handler runs, so a handler that logs again
        // cannot deadlock on it.
        QMutexLocker lock(&captureMutex);
        captured.append(message);
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

QByteArray settingsDocument(const QVariantMap& settings)
{
    QByteArray document = "<smtpinfo>";
    for (const auto& [name, value] : settings.toStdMap()) {
        document +=
            "<" + name.toLatin1() + ">" + scramble(value.toString().toUtf8()).toLatin1() + "</" + name.toLatin1() + ">";
    }
    return document + "</smtpinfo>";
}

QStringList archiveMembers(const QString& archive)
{
    QProcess tar;
    tar.start(QStringLiteral("/usr/bin/tar"), {QStringLiteral("-tzf"), archive});
    EXPECT_TRUE(tar.waitForFinished(30000));
    QStringList members = QString::fromUtf8(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    members.sort();
    return members;
}

QString scramble(const QByteArray& value, const QByteArray& key)
{
    QByteArray mixed = value;
    for (qsizetype i = 0; i < mixed.size(); ++i) {
        // The key repeats over the value and must not be empty, as its size is the divisor. With
        // the default key, "A" (0x41) XOR "K" (0x4B) is 0x0A, sent as "Cg".
        mixed[i] = static_cast<char>(mixed[i] ^ key[i % key.size()]);
    }
    QString text = QString::fromLatin1(mixed.toBase64(QByteArray::OmitTrailingEquals));
    return text.replace(u'+', u'*');
}

void writeFileWithMode(const QString& path, const QByteArray& content, mode_t mode)
{
    TestHome::writeFile(path, content);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Only one capture may live at a time: a second would clear the list and save capture() as its own
// previous handler.
LogCapture::LogCapture()
{
    QMutexLocker lock(&captureMutex);
    captured.clear();
    previousHandler = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}

QString LogCapture::lineContaining(const QString& text) const
{
    for (const QString& line : lines()) {
        if (line.contains(text)) {
            return line;
        }
    }
    return {};
}

} // namespace MailTestHelpers
