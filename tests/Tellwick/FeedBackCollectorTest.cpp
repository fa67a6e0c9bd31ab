/*
 * Checks how a feedback report's files are gathered in a work folder and packed. The collector
 * copies logs and the newest crash report into Log, writes the screenshot into Screen, and
 * compressAttachment then turns both folders into one archive. The tests give it files below the
 * test home and read the results back from disk, so the adding calls must come before the packing.
 */
#include "MailTestHelpers.h"

#include "Tellwick/FeedBackCollector.h"
#include "Tellwick/FolderAssistant.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using MailTestHelpers::archiveMembers;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty, so the comparisons with known contents below also prove that
    // the file is there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


} // namespace

TEST(FeedBackCollectorTest, LogsOfOneNameAreMovedAsideToOneAndTwo)
{
    QTemporaryDir work;
    const QString a = TestHome::path() + "/a/app.log";
    const QString b = TestHome::path() + "/b/app.log";
    const QString c = TestHome::path() + "/c/app.log";
    TestHome::writeFile(a, "first");
    TestHome::writeFile(b, "second");
    TestHome::writeFile(c, "third");

    // Both logs are called app.log. The one copied first has to make way for the second and
    // becomes app.log(1).
    FeedBackCollector two(work.path(), {a, b}, QStringLiteral("CastravoAltivo"), {});
    two.addLogs();
    EXPECT_EQ(readFile(work.path() + "/Log/app.log"), "second");
    EXPECT_EQ(readFile(work.path() + "/Log/app.log(1)"), "first");
    EXPECT_FALSE(QFile::exists(work.path() + "/Log/app.log(2)"));

    // The next collector uses the same work folder, where files left over would shift the numbers.
    QDir(work.path() + "/Log").removeRecursively();
    // The second log finds app.log(1) free for the first, and the third finds it taken, so the
    // second log moves on to app.log(2). The path that does not exist is skipped, hence three
    // files and not four.
    FeedBackCollector three(work.path(), {a, b, c, TestHome::path() + "/missing.log"}, QStringLiteral("X"), {});
    three.addLogs();
    EXPECT_EQ(readFile(work.path() + "/Log/app.log"), "third");
    EXPECT_EQ(readFile(work.path() + "/Log/app.log(1)"), "first");
    EXPECT_EQ(readFile(work.path() + "/Log/app.log(2)"), "second");
    EXPECT_EQ(QDir(work.path() + "/Log").entryList(QDir::Files).size(), 3);

    EXPECT_FALSE(FeedBackCollector::moveFile(work.path() + "/Log/none.log"));
}

TEST(FeedBackCollectorTest, CrashReportsAreFoundByNameBelowTheFirstFolderThatExists)
{
    const QString user = TestHome::path() + "/state/DiagnosticReports";
    const QString system = TestHome::path() + "/var-crash";
    TestHome::writeFile(system + "/CastravoAltivo_system.crash", "system");

    // Without the user's folder the system one is scanned.
    FeedBackCollector fallback(QString(), {}, QStringLiteral("CastravoAltivo"), {user, system});
    EXPECT_EQ(fallback.latestCrashLogPath(), system + "/CastravoAltivo_system.crash");

    // The retired report is made first, so it is the older by birth and by modification time.
    TestHome::writeFile(user + "/Retired/castravoaltivo_old.crash", "old");
    // The pause keeps the two reports' times apart even where file times are coarse.
    QThread::msleep(20);
    // The product name matches in either case, as the retired report shows, but the ending does
    // not: ".Crash" is left out.
    TestHome::writeFile(user + "/CastravoAltivo_capital.Crash", "capital");
    TestHome::writeFile(user + "/Other_2026.crash", "other");
    TestHome::writeFile(user + "/CastravoAltivo_new.crash", "new");

    FeedBackCollector collector(QString(), {}, QStringLiteral("CastravoAltivo"), {user, system});
    ASSERT_TRUE(collector.isExistOfCrashFile());
    QStringList found = collector.crashFiles();
    // The order of the scan is not promised, so the list is sorted before it is compared.
    found.sort();
    EXPECT_EQ(found, QStringList({user + "/CastravoAltivo_new.crash", user + "/Retired/castravoaltivo_old.crash"}));
    EXPECT_EQ(collector.latestCrashLogPath(), user + "/CastravoAltivo_new.crash");

    QTemporaryDir work;
    FeedBackCollector copying(work.path(), {}, QStringLiteral("CastravoAltivo"), {user, system});
    copying.addLogs();
    EXPECT_EQ(readFile(work.path() + "/Log/CastravoAltivo_new.crash"), "new");
}

TEST(FeedBackCollectorTest, ArchiveHoldsLogAndScreenAndReplacesThem)
{
    QTemporaryDir work;
    const QString log = TestHome::path() + "/logs/CastravoAltivo.log";
    TestHome::writeFile(log, "log line\n");
    FeedBackCollector collector(work.path(), {log}, QStringLiteral("CastravoAltivo"), {});
    collector.addLogs();
    QImage screen(64, 40, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    collector.addScreenshot(screen);
    const QStringList shots = QDir(work.path() + "/Screen").entryList(QDir::Files);
    ASSERT_EQ(shots.size(), 1);
    // "FeedbackScreen_2026-12-20 01:35:18 +0000.jpg", JPEG inside.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^FeedbackScreen_\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\\.jpg$"))
                    .match(shots[0])
                    .hasMatch())
        << shots[0].toStdString();
    // A JPEG stream begins with these three bytes, whatever the file is called.
    EXPECT_TRUE(readFile(work.path() + "/Screen/" + shots[0]).startsWith("\xff\xd8\xff"));

    ASSERT_TRUE(collector.compressAttachment());
    EXPECT_EQ(archiveMembers(collector.archivePath()),
              QStringList({"Log/", "Log/CastravoAltivo.log", "Screen/", "Screen/" + shots[0]}));
    // Packing removes the Log and Screen folders, so the archive is what remains in the work
    // folder.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"log.tar.gz"}));
}

TEST(FeedBackCollectorTest, NothingCollectedLeavesNoArchive)
{
    QTemporaryDir work;
    FeedBackCollector collector(work.path(), {}, QStringLiteral("CastravoAltivo"), {});
    // A null image writes no screenshot, which leaves nothing to pack.
    collector.addScreenshot(QImage());
    EXPECT_FALSE(collector.compressAttachment());
    EXPECT_FALSE(QFile::exists(collector.archivePath()));
}

TEST(FeedBackCollectorTest, PrivateWorkFolderAndFolderAssistant)
{
    const QString folder = FeedBackCollector::makePrivateWorkFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
    // The owner alone may enter the folder, since logs and screenshots are private.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A second call makes a folder of its own, so two reports do not mix their files.
    EXPECT_NE(FeedBackCollector::makePrivateWorkFolder(), folder);

    // An empty name or an empty parent gives an empty path. Otherwise the missing folders in
    // between are made as well.
    EXPECT_EQ(FolderAssistant::createFolder(QString(), folder), QString());
    EXPECT_EQ(FolderAssistant::createFolder("Log", QString()), QString());
    EXPECT_EQ(FolderAssistant::createFolder("Log/Deep", folder), folder + "/Log/Deep");
    EXPECT_TRUE(QFileInfo(folder + "/Log/Deep").isDir());
}
