#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The stand-in adb (tests/support/standin-adb) made the adb of this test: it logs every argument
// list it is started with and answers from a folder tree per phone and recorded outputs. Undone
// when it goes. One per test.
class StandinAdb {
public:
    StandinAdb();
    ~StandinAdb();
    StandinAdb(const StandinAdb&) = delete;
    StandinAdb& operator=(const StandinAdb&) = delete;

    // "/" of the phone with that serial (made on first use).
    QString phoneRoot(const QString& serial) const;
    // A recorded output the stand-in answers with for that phone.
    void setAnswer(const QString& serial, const QString& name, const QByteArray& output);
    QByteArray answer(const QString& serial, const QString& name) const;
    // The list `track-devices` reports ("<serial>\t<state>\n" lines).
    void setDevices(const QByteArray& list);
    // Every argument list adb was started with, in order.
    QList<QStringList> calls() const;

private:
    QTemporaryDir m_folder;
};
