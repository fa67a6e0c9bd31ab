#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/CommonConstants.h"

#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

TEST(GolobFunText, SpeedAndDurationTexts)
{
    const struct {
        int64_t bytes;
        const char* text;
    } speeds[] = {{-5, "0 KB/S"},
                  {0, "0 KB/S"},
                  {1400, "1 KB/S"},
                  {1'500, "2 KB/S"},
                  {1'999'499, "2 MB/S"},
                  {1'400'000, "1400 KB/S"},
                  {2'500'000'000, "3 GB/S"},
                  {1'999'999'999, "2 GB/S"}};
    for (const auto& row : speeds) {
        EXPECT_EQ(GolobFun::speed(row.bytes), QString::fromLatin1(row.text)) << row.bytes;
    }

    const struct {
        int64_t seconds;
        const char* text;
    } durations[] = {{-3, "1 second"},    {0, "1 second"},     {1, "1 second"},      {2, "2 seconds"},
                     {59, "59 seconds"},  {60, "1.0 minutes"}, {90, "1.5 minutes"},  {3599, "60.0 minutes"},
                     {3600, "1.0 hours"}, {5400, "1.5 hours"}, {90000, "25.0 hours"}};
    for (const auto& row : durations) {
        EXPECT_EQ(GolobFun::ConvertTimeToString(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
    }
}

TEST(GolobFunText, PercentEscapesAndTimes)
{
    const struct {
        const char* in;
        const char* out;
    } escapes[] = {
        {"https%3A%2F%2Fexample.com%2Fwatch%3Fv%3Dab%26t%3D1", "https://example.com/watch?v=ab&t=1"},
        {"a%20b%09c%22d%27e%28f%29g%2Ah%21i%7Ej%2Bk%2Cl%3Bm", "a b\tc\"d'e(f)g*h!i~j+k,l;m"},
        // %25 is decoded twice first, so a doubly escaped colon becomes a colon.
        {"x%25253Ay", "x:y"},
        {"100%25", "100%"},
        // Lower-case escapes and unknown ones stay.
        {"a%3ab%41", "a%3ab%41"},
        {"", ""},
    };
    for (const auto& row : escapes) {
        EXPECT_EQ(GolobFun::replacePercentString(QString::fromLatin1(row.in)), QString::fromLatin1(row.out)) << row.in;
    }

    const struct {
        const char* in;
        int64_t seconds;
    } times[] = {{"1:02:03", 3723},
                 {"90", 90},
                 {"", 0},
                 {"2:xx", 120},
                 {"1:2:3:4", 223384},
                 {" 5:07", 307},
                 // Saturated at the 64-bit limits.
                 {"9223372036854775807:1", std::numeric_limits<int64_t>::max()},
                 {"-9223372036854775808:0", std::numeric_limits<int64_t>::min()},
                 {"153722867280912930:59", std::numeric_limits<int64_t>::max()},
                 {"99999999999999999999", std::numeric_limits<int64_t>::max()}};
    for (const auto& row : times) {
        EXPECT_EQ(GolobFun::convertStringToTime(QString::fromLatin1(row.in)), row.seconds) << row.in;
    }
}

TEST(GolobFunText, ResolutionsAndHexColours)
{
    const struct {
        const char* in;
        int height;
    } resolutions[] = {{"1920*1080", 1080},
                       {"1280*700", 720},
                       {"400*300", 240},
                       {"x*300", 240},
                       {"1920x1080", 0},
                       {"100*120", 0},
                       {"100*121", 240},
                       {"3840*-2160", 2160},
                       {"1*99999", 2160},
                       {"*", 0},
                       {"", 0},
                       {"1*-9223372036854775808", 2160},
                       {"1*-99999999999999999999", 2160},
                       {"1*9223372036854775807", 2160}};
    for (const auto& row : resolutions) {
        EXPECT_EQ(GolobFun::covertStringToResolution(QString::fromLatin1(row.in)), row.height) << row.in;
    }

    const struct {
        const char* in;
        QColor colour;
    } colours[] = {{"  #ff8000\n", QColor(255, 128, 0)},
                   {"0x00FF7f", QColor(0, 255, 127)},
                   {"0X102030", QColor(16, 32, 48)},
                   {"#FFF", QColor(Qt::white)},
                   {"#1234567", QColor(Qt::white)},
                   {"123456", QColor(0x12, 0x34, 0x56)},
                   {"", QColor(Qt::white)}};
    for (const auto& row : colours) {
        const QColor colour = GolobFun::colorWithHexString(QString::fromLatin1(row.in));
        EXPECT_EQ(colour.rgba(), row.colour.rgba()) << row.in;
    }
}

TEST(GolobFunText, ValidFileNames)
{
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral("a/b:c*d|e\"f<g>h?i\\j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral("clip.mp4")), QStringLiteral("clip.mp4"));
    EXPECT_EQ(GolobFun::validFileName(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")),
              QStringLiteral("a_b"));
    EXPECT_EQ(GolobFun::validFileName(QString()), QStringLiteral("_"));
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral(".")), QStringLiteral("_"));
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral("..")), QStringLiteral("__"));
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral("...")), QStringLiteral("..."));

    // 254 characters stay; 255 or more keep their first 249.
    EXPECT_EQ(GolobFun::validFileName(QString(254, QLatin1Char('a'))).size(), 254);
    EXPECT_EQ(GolobFun::validFileName(QString(300, QLatin1Char('a'))), QString(249, QLatin1Char('a')));

    // Linux counts bytes: 200 two-byte letters are cut to 127 whole letters (254 bytes).
    const QString accents(200, QChar(0x00E9));
    const QString cut = GolobFun::validFileName(accents);
    EXPECT_EQ(cut, QString(127, QChar(0x00E9)));
    EXPECT_LE(cut.toUtf8().size(), 255);

    // Four-byte characters (surrogate pairs in UTF-16) are never split.
    QString emoji;
    for (int i = 0; i < 100; ++i) {
        emoji += QString::fromUcs4(U"\U0001F3AC");
    }
    const QString emojiCut = GolobFun::validFileName(emoji);
    EXPECT_EQ(emojiCut.toUtf8().size(), 252);
    EXPECT_EQ(QString::fromUtf8(emojiCut.toUtf8()), emojiCut);

    // An accent that combines with its letter stays with it.
    QString combining;
    for (int i = 0; i < 100; ++i) {
        combining += QStringLiteral("e\u0301");
    }
    const QString combiningCut = GolobFun::validFileName(combining);
    EXPECT_EQ(combiningCut.size() % 2, 0);
    EXPECT_LE(combiningCut.toUtf8().size(), 255);
}

TEST(GolobFunText, HtmlEntities)
{
    EXPECT_EQ(GolobFun::convertHtml(QStringLiteral("Tom &amp; Jerry &lt;3 &quot;live&quot;")),
              QStringLiteral("Tom & Jerry <3 \"live\""));
    // Escaped entities are decoded once only.
    EXPECT_EQ(GolobFun::convertHtml(QStringLiteral("&amp;lt;b&amp;gt;")), QStringLiteral("&lt;b&gt;"));
    EXPECT_EQ(GolobFun::convertHtml(QStringLiteral("It&#39;s")), QStringLiteral("It's"));
    EXPECT_EQ(GolobFun::convertHtml(QStringLiteral("plain text")), QStringLiteral("plain text"));
    EXPECT_EQ(GolobFun::convertHtml(QString()), QString());
}

TEST(GolobFunSystem, VersionTestsVideoSiteAndImages)
{
    EXPECT_TRUE(GolobFun::isOSOfSnowLeopard());
    EXPECT_TRUE(GolobFun::isOSOfLion());
    EXPECT_TRUE(GolobFun::isOSOfMountainLion());
    EXPECT_TRUE(GolobFun::isMavericksOS());
    EXPECT_TRUE(GolobFun::isHighSierraOS());

    EXPECT_TRUE(GolobFun::isYouTubeURL(QStringLiteral("https://www.YouTube.com/watch?v=abc")));
    EXPECT_TRUE(GolobFun::isYouTubeURL(QStringLiteral("https://YOUTU.BE/abc")));
    EXPECT_FALSE(GolobFun::isYouTubeURL(QStringLiteral("https://www.example.com/video")));

    const QImage thumbnail = GolobFun::defaultThumbnail();
    EXPECT_FALSE(thumbnail.isNull());
    EXPECT_EQ(GolobFun::defaultThumbnail().cacheKey(), thumbnail.cacheKey());
    EXPECT_FALSE(GolobFun::defaultWebIcon().isNull());
}

TEST(GolobFunSystem, FindsTheExternalPlayer)
{
    const QString bin = TestHome::path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    qputenv("PATH", bin.toUtf8());
    // Only the test home's applications count, whatever this machine has installed.
    qputenv("XDG_DATA_DIRS", (TestHome::path() + QStringLiteral("/no-system-data")).toUtf8());
    EXPECT_FALSE(GolobFun::isInstallVLC());

    // Installed as a desktop application...
    const QString entry = AppPaths::dataHome() + QStringLiteral("/applications/org.videolan.vlc.desktop");
    QDir().mkpath(QFileInfo(entry).absolutePath());
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nName=Player\n");
    desktop.close();
    EXPECT_TRUE(GolobFun::isInstallVLC());
    ASSERT_TRUE(QFile::remove(entry));

    // ... or as a program on the PATH.
    QFile program(bin + QStringLiteral("/vlc"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(GolobFun::isInstallVLC());
}

TEST(GolobFunCustomSettings, RoundTripInTheUserConfiguration)
{
    EXPECT_FALSE(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")).isValid());
    GolobFun::setInfoValue(true, QStringLiteral("DownAndConvertOneMode"));
    EXPECT_TRUE(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")).toBool());

    // Stored in the user's configuration folder, never beside the resources.
    const QString file = AppPaths::configDir() + QLatin1Char('/') + kCustomPlistFileName;
    EXPECT_TRUE(file.startsWith(TestHome::path()));
    EXPECT_EQ(PropertyList::readFile(file).toMap().value(QStringLiteral("DownAndConvertOneMode")), QVariant(true));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::resourcesDir() + QLatin1Char('/') + kCustomPlistFileName));

    GolobFun::removeCustomPlist();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")).isValid());
    GolobFun::setInfoValue(QStringLiteral("again"), QStringLiteral("k"));
    EXPECT_EQ(GolobFun::infoValueForKey(QStringLiteral("k")).toString(), QStringLiteral("again"));
}

// --- failed-download log

void writeCoreLog(const QString& id, const QByteArray& text)
{
    const QString path = GolobFun::downloadEngineCoreLogPath(id);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return info.st_ino;
}

QVariantList storedLog()
{
    return PropertyList::readFile(GolobFun::downloadFailedLogPath()).toList();
}

QStringList storedLinks()
{
    QStringList out;
    for (const QVariant& entry : storedLog()) {
        out << entry.toMap().value(kDownloadFailedLogURLKey).toString();
    }
    return out;
}

TEST(GolobFunFailedLog, DedupesCapsAtSixAndWritesAtomically)
{
    EXPECT_TRUE(GolobFun::getLastFailedURLS().isNull());
    for (int i = 1; i <= 7; ++i) {
        writeCoreLog(QStringLiteral("task%1").arg(i), QByteArrayLiteral("core log of task ") + QByteArray::number(i));
    }
    writeCoreLog(QStringLiteral("short"), "too short");
    for (int i = 1; i <= 5; ++i) {
        GolobFun::addDowbloadFailedLog(QStringLiteral("task%1").arg(i),
                                       QStringLiteral("https://v.example.com/%1").arg(i));
    }
    // Again for link 2: it moves to the end. No core log, or one too short: nothing is added.
    GolobFun::addDowbloadFailedLog(QStringLiteral("task6"), QStringLiteral("https://v.example.com/2"));
    GolobFun::addDowbloadFailedLog(QStringLiteral("missing"), QStringLiteral("https://v.example.com/8"));
    GolobFun::addDowbloadFailedLog(QStringLiteral("short"), QStringLiteral("https://v.example.com/9"));
    GolobFun::addDowbloadFailedLog(QStringLiteral("../../../../etc/passwd"),
                                   QStringLiteral("https://v.example.com/10"));
    GolobFun::waitForDowbloadFailedLog();
    EXPECT_EQ(storedLinks(),
              (QStringList{QStringLiteral("https://v.example.com/1"), QStringLiteral("https://v.example.com/3"),
                           QStringLiteral("https://v.example.com/4"), QStringLiteral("https://v.example.com/5"),
                           QStringLiteral("https://v.example.com/2")}));
    EXPECT_EQ(storedLog().last().toMap().value(kDownloadFailedLogCoreKey).toString(),
              QStringLiteral("core log of task 6"));

    // A sixth and a seventh distinct failure: the oldest goes; entries without a link are kept
    // but not listed. The file is replaced by a new one, never rewritten where it is.
    const ino_t before = inodeOf(GolobFun::downloadFailedLogPath());
    GolobFun::addDowbloadFailedLog(QStringLiteral("task7"), QStringLiteral("https://v.example.com/7"));
    GolobFun::waitForDowbloadFailedLog();
    EXPECT_NE(inodeOf(GolobFun::downloadFailedLogPath()), before);
    GolobFun::addDowbloadFailedLog(QStringLiteral("task1"), QString());
    GolobFun::waitForDowbloadFailedLog();
    const QVariantList log = storedLog();
    ASSERT_EQ(log.size(), kDownloadFailedLogCapacity);
    EXPECT_FALSE(log.last().toMap().contains(kDownloadFailedLogURLKey));
    EXPECT_EQ(GolobFun::getLastFailedURLS(),
              QStringLiteral("Failed URL:\nhttps://v.example.com/3\nhttps://v.example.com/4\nhttps://v.example.com/5\n"
                             "https://v.example.com/2\nhttps://v.example.com/7"));

    // No temporary file is left beside the log.
    const QDir folder = QFileInfo(GolobFun::downloadFailedLogPath()).dir();
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{kDownloadFailedLogFileName});
    EXPECT_TRUE(
        GolobFun::downloadFailedLogPath().startsWith(AppPaths::dataHome() + QStringLiteral("/Ostrelle/Castravo/")));
}

TEST(GolobFunFailedLog, StoresNoSecrets)
{
    writeCoreLog(QStringLiteral("secret"),
                 "GET /video HTTP/1.1\nCookie: SID=abc123; HSID=def456\nAuthorization: Bearer eyJhbGciOi.xyz\n"
                 "yt-dlp --password hunter2 --username me https://v.example.com/a\n"
                 "{\"password\": \"p@ss\", \"title\": \"Clip\"}\n"
                 "Cookies: SID=ck1; HSID=ck2\ncookies=SID=ck3; HSID=ck4\nparams {Cookies = \"SID=ck5; HSID=ck6\";}\n"
                 "-QV-GUES-cookies=HSID=ck7; APISID=ck8-QV-GUES-url=https://v.example.com/a\n"
                 "--cookie ck9=v9\ncurl --cookie \"a=ck10; c=ck11\"\n"
                 "password=\"pw12\" password = 'pw 13' cookies=\"a=ck14\"\n"
                 "X-Auth-Token: tk15\nX-Goog-Api-Key: tk16\n");
    GolobFun::addDowbloadFailedLog(QStringLiteral("secret"),
                                   QStringLiteral("https://me:topsecret@v.example.com/watch?v=1&token=T0K3N"));
    GolobFun::waitForDowbloadFailedLog();
    QFile file(GolobFun::downloadFailedLogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const char* secret : {"abc123", "def456", "eyJhbGciOi", "hunter2", "p@ss", "topsecret", "T0K3N", "ck1",
                               "ck2",    "ck3",    "ck4",        "ck5",     "ck6",  "ck7",       "ck8",   "ck9",
                               "ck10",   "ck11",   "pw12",       "pw 13",   "ck14", "tk15",      "tk16"}) {
        EXPECT_FALSE(written.contains(secret)) << secret;
    }
    // What helps a reader stays.
    EXPECT_TRUE(written.contains("Clip"));
    EXPECT_TRUE(written.contains("v.example.com/watch?v=1"));
    EXPECT_EQ(GolobFun::getLastFailedURLS(),
              QStringLiteral("Failed URL:\nhttps://v.example.com/watch?v=1&token=[REDACTED]"));
}

TEST(GolobFunFailedLog, ReportIsNotHeldUpWhileAnEngineLogIsRead)
{
    // A pipe as the engine's log: reading it lasts until the test closes the writing end.
    const QString core = GolobFun::downloadEngineCoreLogPath(QStringLiteral("slow"));
    QDir().mkpath(QFileInfo(core).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(core).constData(), 0600), 0);
    GolobFun::addDowbloadFailedLog(QStringLiteral("slow"), QStringLiteral("https://v.example.com/slow"));
    // A non-blocking open for writing succeeds once the worker has the pipe open for reading.
    int writer = -1;
    ASSERT_TRUE(TestWait::until([&] {
        writer = ::open(QFile::encodeName(core).constData(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    }));
    auto report = std::async(std::launch::async, [] { return GolobFun::getLastFailedURLS(); });
    const bool answered = report.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    const QByteArray text = "core log of a slow task";
    EXPECT_EQ(::write(writer, text.constData(), size_t(text.size())), text.size());
    ::close(writer);
    EXPECT_TRUE(answered) << "the report waited for the engine's log to be read";
    EXPECT_TRUE(report.get().isNull());
    GolobFun::waitForDowbloadFailedLog();
    EXPECT_EQ(GolobFun::getLastFailedURLS(), QStringLiteral("Failed URL:\nhttps://v.example.com/slow"));
}

TEST(GolobFunFailedLog, UnreadableFileIsLeftAloneForTheRun)
{
    const QString path = GolobFun::downloadFailedLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    writeCoreLog(QStringLiteral("task1"), "core log of task 1");
    GolobFun::addDowbloadFailedLog(QStringLiteral("task1"), QStringLiteral("https://v.example.com/1"));
    GolobFun::waitForDowbloadFailedLog();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("not a property list"));
    // The log stays empty for the rest of the run.
    EXPECT_TRUE(GolobFun::getLastFailedURLS().isNull());
}

// --- final URL of a link

// Answers on 127.0.0.1: /start redirects to /final (200); /flaky fails once, then answers 200;
// /missing is always 404.
class LocalHttpServer {
public:
    LocalHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    int requests(const QByteArray& path)
    {
        QMutexLocker lock(&m_mutex);
        return int(m_paths.count(path));
    }

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        int seen = 0;
        {
            QMutexLocker lock(&m_mutex);
            seen = int(m_paths.count(path));
            m_paths.append(path);
        }
        QByteArray head;
        if (path == "/start") {
            head = "HTTP/1.1 302 Found\r\nLocation: /final\r\n";
        } else if (path == "/final" || (path == "/flaky" && seen > 0)) {
            head = "HTTP/1.1 200 OK\r\n";
        } else if (path == "/flaky") {
            head = "HTTP/1.1 500 Internal Server Error\r\n";
        } else {
            head = "HTTP/1.1 404 Not Found\r\n";
        }
        socket->write(head + "Content-Length: 2\r\nConnection: close\r\n\r\nok");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMutex m_mutex;
    QList<QByteArray> m_paths;
};

QString finalUrlOf(const QString& url)
{
    auto result = std::make_shared<QString>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto mutex = std::make_shared<QMutex>();
    GolobFun::krnResponstString(url, [=](const QString& answer) {
        QMutexLocker lock(mutex.get());
        *result = answer;
        *done = true;
    });
    EXPECT_TRUE(TestWait::until([&] { return done->load(); }, 20000)) << qPrintable(url);
    QMutexLocker lock(mutex.get());
    return *result;
}

TEST(GolobFunFinalUrl, FollowsRedirectsAndRetriesOnce)
{
    LocalHttpServer server;
    EXPECT_EQ(finalUrlOf(server.url("/start")), server.url("/final"));
    EXPECT_EQ(finalUrlOf(server.url("/flaky")), server.url("/flaky"));
    EXPECT_EQ(server.requests("/flaky"), 2);
    EXPECT_EQ(finalUrlOf(server.url("/missing")), GolobFun::kResponseErrorText);
    EXPECT_EQ(server.requests("/missing"), 2);
    // Only web links are requested.
    EXPECT_EQ(finalUrlOf(QStringLiteral("file:///etc/hostname")), GolobFun::kResponseErrorText);

    // A text that is no URL calls nothing.
    std::atomic<bool> called{false};
    GolobFun::krnResponstString(QStringLiteral("http://exa mple.com/%zz"), [&](const QString&) { called = true; });
    GolobFun::krnResponstString(QString(), [&](const QString&) { called = true; });
    TestWait::until([] { return false; }, 200);
    EXPECT_FALSE(called);
}

} // namespace
