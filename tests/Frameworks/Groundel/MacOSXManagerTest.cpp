#include "Groundel/MacOSXManager.h"

#include "support/FakeLogind.h"
#include "support/PrivateSessionBus.h"
#include "support/TestWait.h"

#include <QThread>

#include <gtest/gtest.h>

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
