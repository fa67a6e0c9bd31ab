/*
 * Checks where conversion job folders live, who may open them and which ones are cleaned away. The
 * folder names carry a process id, and the tests build on that: one expects its own id in the
 * path, another plants a folder under the id of a process that has ended. The last test changes
 * XDG_RUNTIME_DIR for the whole process and puts it back at the end, because the first one reads
 * it.
 */
#include "Velmora/ConvertJobFolders.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ConvertJobFolders, LiveInThePrivateRuntimeFolderNeverInTmp)
{
    const auto folder = ConvertJobFolders::create();
    ASSERT_TRUE(folder);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_TRUE(folder->path().startsWith(runtime + QStringLiteral("/velmora-jobs/velmora-job-") +
                                          QString::number(::getpid()) + QLatin1Char('-')))
        << qPrintable(folder->path());
    // Qt keeps the group's bits in 0x0070 and the others' in 0x0007, so zero here means that the
    // owner alone has access.
    EXPECT_EQ(QFile::permissions(folder->path()) & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(ConvertJobFolders::base()) & 0x0077, 0);
}

TEST(ConvertJobFolders, FoldersOfEndedProcessesAreRemovedAtStart)
{
    const auto ours = ConvertJobFolders::create();
    ASSERT_TRUE(ours);
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    // Read before the wait for the end, since QProcess reports 0 once the process is gone.
    const qint64 ended = process.processId();
    ASSERT_TRUE(process.waitForFinished());
    const QString orphan =
        ConvertJobFolders::base() + QStringLiteral("/velmora-job-%1-AbCdEf").arg(ended);
    TestHome::writeFile(orphan + QStringLiteral("/job.json"), "{\"sources\":[\"/home/me/private.mp4\"]}");
    const QString unrelated = ConvertJobFolders::base() + QStringLiteral("/something-else");
    QDir().mkpath(unrelated);

    // Exactly one: our own folder carries a running id, and the unrelated one lacks the name
    // pattern.
    EXPECT_EQ(ConvertJobFolders::removeOrphans(), 1);
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_TRUE(QFileInfo::exists(ours->path())) << "a running process keeps its folder";
    EXPECT_TRUE(QFileInfo::exists(unrelated));
}

// Without a usable runtime folder (unset, or open to others) the cache folder serves.
TEST(ConvertJobFolders, FallBackToTheCacheFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir open;
    QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const QByteArray& value : {QByteArray(), QFile::encodeName(open.path())}) {
        qputenv("XDG_RUNTIME_DIR", value);
        const QString base = ConvertJobFolders::base();
        EXPECT_TRUE(base.startsWith(qEnvironmentVariable("XDG_CACHE_HOME"))) << qPrintable(base);
        EXPECT_FALSE(base.startsWith(QStringLiteral("/tmp/velmora")));
    }
    qputenv("XDG_RUNTIME_DIR", runtime);
}

} // namespace
