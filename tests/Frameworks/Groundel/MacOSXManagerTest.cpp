#include "Groundel/MacOSXManager.h"

#include "support/PrivateSessionBus.h"
#include "support/TestWait.h"

#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace {

// logind's inhibitor call: it records what was asked and hands out the read end of a pipe, whose
// write end it keeps, so it can tell when the caller closed its descriptor.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        if (m_writeEnd >= 0) {
            ::close(m_writeEnd);
        }
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Whether the caller still holds its end of the lock.
    bool lockHeld() const
    {
        QMutexLocker lock(&m_mutex);
        if (m_writeEnd < 0) {
            return false;
        }
        pollfd poller{m_writeEnd, POLLOUT, 0};
        return ::poll(&poller, 1, 0) >= 0 && !(poller.revents & (POLLERR | POLLHUP));
    }

public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&,
                                                 const QString& mode)
    {
        int ends[2];
        if (::pipe(ends) != 0) {
            return {};
        }
        QMutexLocker lock(&m_mutex);
        m_calls << what + QLatin1Char(' ') + mode;
        if (m_writeEnd >= 0) {
            ::close(m_writeEnd);
        }
        m_writeEnd = ends[1];
        QDBusUnixFileDescriptor handed(ends[0]);
        ::close(ends[0]); // the message carries its own copy
        return handed;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    int m_writeEnd = -1;
};

} // namespace

TEST(MacOSXManager, OneInhibitorTakenOnceAndGivenBack)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    QThread serviceThread;
    serviceThread.start();
    FakeLogind logind;
    logind.moveToThread(&serviceThread);
    QDBusConnection service = bus.connect(QStringLiteral("fake-logind"));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                       QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    {
        // No screensaver on this bus: logind alone keeps the computer awake.
        MacOSXManager power(bus.connect(QStringLiteral("session")), bus.connect(QStringLiteral("system")));
        power.setPowersaveEnabled(false);
        power.setPowersaveEnabled(false); // repeats are harmless
        EXPECT_TRUE(power.isPowersaveDisabled());
        EXPECT_EQ(logind.calls(), QStringList{QStringLiteral("sleep:idle block")});
        EXPECT_TRUE(logind.lockHeld());

        power.setPowersaveEnabled(true);
        EXPECT_FALSE(power.isPowersaveDisabled());
        // The bus library lets go of the reply's copy of the descriptor a moment later.
        EXPECT_TRUE(TestWait::until([&] { return !logind.lockHeld(); }, 3000));
        power.setPowersaveEnabled(true);
        power.setPowersaveEnabled(false);
        EXPECT_EQ(logind.calls().size(), 2);
        EXPECT_TRUE(logind.lockHeld());
    }
    EXPECT_TRUE(TestWait::until([&] { return !logind.lockHeld(); }, 3000)); // the manager's end gave it back
    serviceThread.quit();
    serviceThread.wait();
}

#include "MacOSXManagerTest.moc"
