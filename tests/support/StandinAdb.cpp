/*
 * Controls a substitute adb program through files in one temporary folder. The constructor passes
 * the log, phone and answer paths in environment variables, which child processes inherit, and
 * points AdbHelper at the program. Tests then write answers and phone files, run the code under
 * test and read the log back through calls().
 */
#include "support/StandinAdb.h"

#include "support/TestHome.h"

#include "Robelka/AdbHelper.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

StandinAdb::StandinAdb()
{
    qputenv("STANDIN_ADB_LOG", QDir(m_folder.path()).filePath(QStringLiteral("calls.log")).toUtf8());
    qputenv("STANDIN_ADB_ROOT", QDir(m_folder.path()).filePath(QStringLiteral("phones")).toUtf8());
    qputenv("STANDIN_ADB_ANSWERS", QDir(m_folder.path()).filePath(QStringLiteral("answers")).toUtf8());
    AdbHelper::setAdbPath(QStringLiteral(CASTRAVO_STANDIN_ADB));
}

StandinAdb::~StandinAdb()
{
    AdbHelper::setAdbPath(QString());
}

QString StandinAdb::phoneRoot(const QString& serial) const
{
    const QString root = QDir(m_folder.path()).filePath(QStringLiteral("phones/") + serial);
    QDir().mkpath(root);
    return root;
}

void StandinAdb::setAnswer(const QString& serial, const QString& name, const QByteArray& output)
{
    TestHome::writeFile(QDir(m_folder.path()).filePath(QStringLiteral("answers/%1/%2").arg(serial, name)), output);
}

QByteArray StandinAdb::answer(const QString& serial, const QString& name) const
{
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral("answers/%1/%2").arg(serial, name)));
    // An answer that was never set and one set to nothing both read as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void StandinAdb::setDevices(const QByteArray& list)
{
    TestHome::writeFile(QDir(m_folder.path()).filePath(QStringLiteral("answers/devices")), list);
}

QList<QStringList> StandinAdb::calls() const
{
    QList<QStringList> out;
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral("calls.log")));
    // With no log file to open, the result is simply an empty list.
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    // Each line holds one JSON array of arguments. JSON escapes newlines inside strings, so
    // splitting at '\n' cannot cut an argument in two; the empty piece after the final newline is
    // skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        QStringList call;
        for (const QJsonValue& value : QJsonDocument::fromJson(line).array()) {
            call.append(value.toString());
        }
        out.append(call);
    }
    return out;
}
