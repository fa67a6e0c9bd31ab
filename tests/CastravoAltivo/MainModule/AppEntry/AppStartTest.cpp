#include "MainModule/AppEntry/AppIdentity.h"

#include "Platform/PropertyList.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void startOffscreen(QProcess& app, const QStringList& arguments = {}, const QString& resources = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!resources.isEmpty()) {
        env.insert(QStringLiteral("CASTRAVO_RESOURCES"), resources);
    }
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(CASTRAVO_APP_PATH), arguments);
}

// The application's log once it holds `wanted`, or after 15 s.
QByteArray waitForLog(QProcess& app, const QByteArray& wanted)
{
    const QString log =
        TestHome::path() + QStringLiteral("/.local/state/Ostrelle/CastravoAltivo/logs/CastravoAltivo.log");
    QByteArray content;
    for (int i = 0; i < 150 && !content.contains(wanted); ++i) {
        app.waitForFinished(100);
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            content = file.readAll();
        }
    }
    return content;
}

// The shipped resources with `changes` made to their Info.plist, in a new folder.
QString resourcesWithInfo(const QVariantMap& changes)
{
    const QDir shipped(qEnvironmentVariable("CASTRAVO_RESOURCES"));
    const QString folder = TestHome::path() + QStringLiteral("/changed-resources");
    QDir().mkpath(folder);
    for (const QString& name : shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (name != QLatin1String("Info.plist")) {
            QFile::link(shipped.filePath(name), folder + QLatin1Char('/') + name);
        }
    }
    QVariantMap info = PropertyList::readFile(shipped.filePath(QStringLiteral("Info.plist"))).toMap();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        info.insert(it.key(), it.value());
    }
    EXPECT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/Info.plist"), info));
    return folder;
}

} // namespace

TEST(AppStart, StartsOffscreenAndLogsItsVersion)
{
    QProcess app;
    startOffscreen(app);
    ASSERT_TRUE(app.waitForStarted(10000));

    const QByteArray expected = "Castravo Altivo version " + AppIdentity::version().toUtf8() + " started";
    QByteArray content = waitForLog(app, expected);
    EXPECT_TRUE(content.contains(expected)) << content.constData();
    // The format catalogue loads at start.
    content = waitForLog(app, "load format items cost");
    EXPECT_TRUE(content.contains("load format items cost")) << content.constData();
    EXPECT_FALSE(content.contains("format catalogue not loaded")) << content.constData();
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();
    app.terminate();
    app.waitForFinished(5000);
}

// A damaged settings file is kept aside at start, before any window; SIGTERM (the session
// ending) quits through the quit steps: the settings saved, the quit logged, the lock released.
TEST(AppStart, DamagedSettingsAreKeptAsideAtStartAndTermQuitsCleanly)
{
    const QString settings = TestHome::path() + QStringLiteral("/.config/Ostrelle/CastravoAltivo/CastravoAltivo.plist");
    const QByteArray damaged = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"
                                          "<string>x#y</string></dict></plist>")
                                   .replace('#', '\0');
    TestHome::writeFile(settings, damaged);

    QProcess app;
    startOffscreen(app);
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray content = waitForLog(app, "load format items cost");
    EXPECT_TRUE(content.contains("is unreadable; kept as")) << content.constData();
    QFile aside(settings + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    content = waitForLog(app, "quit with 0");
    EXPECT_TRUE(content.contains("signal 15 received: quitting")) << content.constData();
    EXPECT_TRUE(content.contains("applicationShouldTerminate")) << content.constData(); // the quit steps
    EXPECT_TRUE(content.contains("quit with 0")) << content.constData();
    EXPECT_FALSE(content.contains("settings could not be saved")) << content.constData();

    // The one-copy lock went with it: the next copy is the first.
    QProcess next;
    startOffscreen(next);
    ASSERT_TRUE(next.waitForStarted(10000));
    next.waitForFinished(3000);
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    next.waitForFinished(10000);
}

// The first start's settings are not saved before the first frame, but are saved after it: a
// copy killed once its window has painted leaves them on the disk.
TEST(AppStart, TheFirstStartsSettingsAreSavedAfterTheFirstPaint)
{
    const QString settings = TestHome::path() + QStringLiteral("/.config/Ostrelle/CastravoAltivo/CastravoAltivo.plist");
    QFile::remove(settings);
    QProcess app;
    startOffscreen(app);
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(waitForLog(app, "load format items cost").contains("load format items cost"));
    app.kill(); // no quit steps
    ASSERT_TRUE(app.waitForFinished(10000));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("<key>FirstOpenDay</key>")) << stored.constData();
    EXPECT_TRUE(stored.contains("/Ostrelle Castravo/Converted")) << stored.constData();
}

// A copy killed while saving the converted list or while a finished output waited to be placed
// left hidden temporary files; the next start removes them from the output and data folders, and
// leaves alone another program's ".part" files and one written after the start.
TEST(AppStart, LeftoverTemporariesOfAKilledCopyAreRemovedAtStart)
{
    const QString output = TestHome::path() + QStringLiteral("/Videos/Ostrelle Castravo/Converted");
    const QString data = TestHome::path() + QStringLiteral("/.local/share/Ostrelle/Castravo");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        QString path;
        QDateTime written;
        bool removed;
    } files[] = {
        {output + QStringLiteral("/.clip.mp4.0a1b2c3d.part"), now.addSecs(-600), true},
        {data + QStringLiteral("/.ConverterFinishItem.plist.00ff00ff.part"), now.addSecs(-600), true},
        {output + QStringLiteral("/clip.mp4.part"), now.addSecs(-600), false},
        {output + QStringLiteral("/.later.mp4.0a1b2c3d.part"), now.addSecs(3600), false},
    };
    for (const auto& file : files) {
        TestHome::writeFile(file.path, QByteArray(4096, 'v'));
        QFile written(file.path);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(file.written, QFileDevice::FileModificationTime));
    }
    QProcess app;
    startOffscreen(app);
    ASSERT_TRUE(app.waitForStarted(10000));
    const QByteArray content = waitForLog(app, "leftover temporary files removed: ");
    EXPECT_TRUE(content.contains("leftover temporary files removed: 2 in ")) << content.constData();
    for (const auto& file : files) {
        EXPECT_EQ(QFileInfo::exists(file.path), !file.removed) << file.path.toStdString();
    }
    app.terminate();
    app.waitForFinished(10000);
    for (const auto& file : files) {
        QFile::remove(file.path);
    }
}

// A second copy hands its link to the first and leaves at once, without a window; the first gets
// the link once, a long one (100 KB) whole.
TEST(AppStart, ASecondCopyHandsItsLinkOverAndLeaves)
{
    QProcess first;
    startOffscreen(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitForLog(first, "load format items cost").contains("load format items cost"));

    const QString payload = QString(100 * 1024, QLatin1Char('A'));
    const QString links[] = {QStringLiteral("tovlyn://download?pageUrl=https%3A%2F%2Fexample.com%2Fv"),
                             QStringLiteral("tovlyn://") + payload};
    const QByteArray arrivals[] = {"received link tovlyn://(46 characters)",
                                   "received link tovlyn://(" + QByteArray::number(payload.size()) + " characters)"};
    for (int i = 0; i < 2; ++i) {
        QProcess second;
        startOffscreen(second, {links[i]});
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
        const QByteArray content = waitForLog(first, arrivals[i]);
        EXPECT_EQ(content.count(arrivals[i]), 1) << content.right(2000).constData();
        EXPECT_EQ(content.count("version " + AppIdentity::version().toUtf8() + " started"),
                  1); // the second never started
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
}

// A browser extension's request given to a second copy reaches the first copy's download hand-off
// with its parameters; the cookies stay out of the log.
TEST(AppStart, ATovlynRequestFromASecondCopyBecomesADownloadRequest)
{
    QProcess first;
    startOffscreen(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitForLog(first, "load format items cost").contains("load format items cost"));

    const QByteArray request = "pageUrl=https://video.example.com/watch?v=42-QV-GUES-resolution=720"
                               "-QV-GUES-cookies=SID=top-secret-session";
    QProcess second;
    startOffscreen(second, {QStringLiteral("tovlyn://") + QString::fromLatin1(request.toBase64())});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    const QByteArray content = waitForLog(first, "download request ");
    EXPECT_TRUE(
        content.contains("download request https://video.example.com/watch?v=42 Cookies=[REDACTED] Quality=720"))
        << content.constData();
    EXPECT_FALSE(content.contains("top-secret-session")) << content.constData();
    EXPECT_FALSE(content.contains(request.toBase64().left(40))) << content.constData(); // nor encoded
    first.terminate();
    first.waitForFinished(10000);
}

// Two copies started together give one first copy; a killed copy leaves nothing that stops the
// next start.
TEST(AppStart, OneFirstCopyAndNoStaleLock)
{
    QProcess a;
    QProcess b;
    startOffscreen(a);
    startOffscreen(b);
    ASSERT_TRUE(a.waitForStarted(10000));
    ASSERT_TRUE(b.waitForStarted(10000));
    QProcess* left = nullptr;
    // A process's end is seen only while it is waited for: wait for each in turn.
    for (int i = 0; i < 150 && !left; ++i) {
        a.waitForFinished(50);
        b.waitForFinished(50);
        left = a.state() == QProcess::NotRunning ? &a : b.state() == QProcess::NotRunning ? &b : nullptr;
    }
    ASSERT_TRUE(left) << "both copies are still running";
    EXPECT_EQ(left->exitCode(), 0);
    QProcess* kept = left == &a ? &b : &a;
    kept->waitForFinished(300);
    EXPECT_EQ(kept->state(), QProcess::Running);

    kept->kill(); // no quit steps: the lock and the socket stay behind
    ASSERT_TRUE(kept->waitForFinished(10000));
    QProcess next;
    startOffscreen(next);
    ASSERT_TRUE(next.waitForStarted(10000));
    next.waitForFinished(3000);
    EXPECT_EQ(next.state(), QProcess::Running); // it became the first copy
    next.terminate();
    next.waitForFinished(10000);
}

// A switch server that trickles its answer holds the start no longer than the switches' time-out,
// and a second copy started during that wait still hands its link over.
TEST(AppStart, ATricklingSwitchServerHoldsTheStartOnlyUntilItsDeadline)
{
    LoopbackHttpServer trickling(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::trickle(QByteArray(600, 'x'), 100); });
    const QString resources =
        resourcesWithInfo({{QStringLiteral("RiskState"), trickling.url(QStringLiteral("/002/877/on.json"))},
                           {QStringLiteral("SwitchRequestTimeout"), 2}});
    QElapsedTimer clock;
    clock.start();
    QProcess first;
    startOffscreen(first, {}, resources);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(trickling.waitForRequests(1, 15000));
    QProcess second;
    startOffscreen(second, {QStringLiteral("https://example.com/watch?v=7")}, resources);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    const QByteArray content = waitForLog(first, "received link https://example.com/watch?v=7");
    EXPECT_TRUE(content.contains("received link https://example.com/watch?v=7")) << content.constData();
    EXPECT_TRUE(content.contains("load format items cost")) << content.constData();
    // The trickle alone takes a minute; two starts of the application on a loaded machine take a
    // good part of the rest.
    EXPECT_LT(clock.elapsed(), 40000);
    first.terminate();
    first.waitForFinished(10000);
}
