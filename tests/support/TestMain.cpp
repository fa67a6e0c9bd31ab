// The main of every test executable: a temporary home, the offscreen platform, and the one application
// object the module needs. Engines and shipped libraries run under a QCoreApplication, so a test that
// reaches for a widget or a window fails instead of passing by luck; CASTRAVO_TEST_APPLICATION picks a
// QGuiApplication (1) or a QApplication (2) for the modules that draw.

#include "support/TestHome.h"

#include <QCoreApplication>
#if CASTRAVO_TEST_APPLICATION == 1
#include <QGuiApplication>
#elif CASTRAVO_TEST_APPLICATION == 2
#include <QApplication>
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestHome::path();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The build's resources (slice sheets, property lists), however the test is started.
    if (qEnvironmentVariableIsEmpty("CASTRAVO_RESOURCES")) {
        qputenv("CASTRAVO_RESOURCES", CASTRAVO_TEST_RESOURCES);
    }
    ::testing::InitGoogleTest(&argc, argv);
#if CASTRAVO_TEST_APPLICATION == 1
    QGuiApplication app(argc, argv);
#elif CASTRAVO_TEST_APPLICATION == 2
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrelle"));
    QCoreApplication::setApplicationName(QStringLiteral("CastravoAltivo"));
    return RUN_ALL_TESTS();
}
