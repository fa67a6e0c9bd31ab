#include "MainModule/AppEntry/QuitSignalHandler.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

// Either signal ends the event loop as a quit does: the quit steps (aboutToQuit) run once.
TEST(QuitSignalHandler, TermAndIntQuitTheEventLoopWithItsQuitSteps)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        QuitSignalHandler handler;
        QSignalSpy quitting(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        failsafe.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "signal " << signal;
        EXPECT_EQ(quitting.count(), 1);
    }
}
