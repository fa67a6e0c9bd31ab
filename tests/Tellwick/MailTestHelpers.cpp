#include "MailTestHelpers.h"

#include "support/TestHome.h"

#include <QFile>
#include <QMutex>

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
        QMutexLocker lock(&captureMutex);
        captured.append(message);
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

QString scramble(const QByteArray& value, const QByteArray& key)
{
    QByteArray mixed = value;
    for (qsizetype i = 0; i < mixed.size(); ++i) {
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
