// The main of every test executable: a temporary home, the offscreen platform, one QApplication.

#include "support/TestHome.h"

#include <QApplication>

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
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrelle"));
    QCoreApplication::setApplicationName(QStringLiteral("CastravoAltivo"));
    return RUN_ALL_TESTS();
}
