#include "MainModule/AppEntry/AppIdentity.h"

#include "support/TestHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

TEST(AppStart, StartsOffscreenAndLogsItsVersion)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(CASTRAVO_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    const QString log =
        TestHome::path() + QStringLiteral("/.local/state/Ostrelle/CastravoAltivo/logs/CastravoAltivo.log");
    const QByteArray expected = "Castravo Altivo version " + AppIdentity::version().toUtf8() + " started";
    QByteArray content;
    for (int i = 0; i < 100 && !content.contains(expected); ++i) {
        app.waitForFinished(100);
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            content = file.readAll();
        }
    }
    EXPECT_TRUE(content.contains(expected)) << content.constData();
    // The format catalogue loads at start.
    for (int i = 0; i < 100 && !content.contains("load format items cost"); ++i) {
        app.waitForFinished(100);
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            content = file.readAll();
        }
    }
    EXPECT_TRUE(content.contains("load format items cost")) << content.constData();
    EXPECT_FALSE(content.contains("format catalogue not loaded")) << content.constData();
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();
    app.terminate();
    app.waitForFinished(5000);
}
