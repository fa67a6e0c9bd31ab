// The process's device manager and the `adb track-devices` child it runs: stopping the manager
// ends the child, and so does a program that ends without stopping it.

#include "Devorin/Devorin.h"

#include "Robelka/AdbHelper.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// An adb whose track-devices lists nothing and then waits as the real client does, in a process
// that outlives its parent unless someone ends it.
class WaitingAdb {
public:
    WaitingAdb()
    {
        const QString path = m_folder.filePath(QStringLiteral("adb"));
        TestHome::writeFile(path, "#!/bin/sh\n[ \"$1\" = track-devices ] || exit 1\nprintf 0000\nexec sleep 601\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        AdbHelper::setAdbPath(path);
    }
    ~WaitingAdb() { AdbHelper::setAdbPath(QString()); }

private:
    QTemporaryDir m_folder;
};

// The children of `parent` that run that adb's wait.
QList<qint64> adbChildren(qint64 parent)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!number || !cmdline.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)) {
            continue;
        }
        if (cmdline.readAll() != QByteArray("sleep\0"
                                            "601\0",
                                            10)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:") && line.mid(5).trimmed().toLongLong() == parent) {
                found.append(pid);
            }
        }
    }
    return found;
}

bool isRunning(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A child not yet reaped by its new parent is gone for this purpose.
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

constexpr char kDriverVariable[] = "DEVORIN_MANAGER_DRIVER";

} // namespace

TEST(DeviceManager, StoppingTheDefaultManagerEndsItsAdbChild)
{
    WaitingAdb adb;
    Devorin::defaultManager();
    ASSERT_TRUE(TestWait::until([] { return adbChildren(getpid()).size() == 1; }, 10000));
    const qint64 child = adbChildren(getpid()).first();
    Devorin::stopDefaultManager();
    EXPECT_FALSE(isRunning(child));
    // A second stop finds nothing to do.
    Devorin::stopDefaultManager();
}

// Started by the next test in a process of its own: starts the manager, names the child and
// returns, leaving the manager running as a program would that quits without stopping it.
TEST(DeviceManagerDriver, StartsTheManagerAndQuits)
{
    if (qEnvironmentVariableIsEmpty(kDriverVariable)) {
        GTEST_SKIP() << "run by AProgramThatEndsWithoutStoppingLeavesNoAdbChild";
    }
    WaitingAdb adb;
    Devorin::defaultManager();
    ASSERT_TRUE(TestWait::until([] { return adbChildren(getpid()).size() == 1; }, 10000));
    std::printf("child %lld\n", static_cast<long long>(adbChildren(getpid()).first()));
    std::fflush(stdout);
    // Ends as a program does that is killed or quits without its clean-up.
    _exit(0);
}

TEST(DeviceManager, AProgramThatEndsWithoutStoppingLeavesNoAdbChild)
{
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDriverVariable), QStringLiteral("1"));
    driver.setProcessEnvironment(environment);
    driver.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DeviceManagerDriver.StartsTheManagerAndQuits")});
    ASSERT_TRUE(driver.waitForFinished(30000));
    ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().constData();
    const QByteArray output = driver.readAllStandardOutput();
    const qsizetype at = output.indexOf("child ");
    ASSERT_GE(at, 0) << output.constData();
    const qint64 child = output.mid(at + 6, output.indexOf('\n', at) - at - 6).toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(TestWait::until([&] { return !isRunning(child); }, 5000));
}
