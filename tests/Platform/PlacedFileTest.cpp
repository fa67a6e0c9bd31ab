/*
 * Exercises replacing a file by writing a hidden temporary neighbour and moving it over the final
 * name at commit. The first test follows open, write and commit on one object; the second
 * interferes with the temporary name and also drives the static createExclusive and place calls
 * directly. The last test plants a folder of look-alike names and checks which of them a cleanup
 * with a given start time removes. The tests work on real files below the TestHome folder, so
 * names, permissions and modification times there are part of what is checked.
 */
#include "Platform/PlacedFile.h"

#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The "<missing>" marker keeps a file that cannot be opened apart from one that is empty, which
// would both read as empty bytes otherwise.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString inHome(const char* name)
{
    return TestHome::path() + QStringLiteral("/placed/") + QLatin1String(name);
}

TEST(PlacedFile, ReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporaryFile)
{
    const QString path = inHome("kept.txt");
    TestHome::writeFile(path, "old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    PlacedFile file(path);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(QFileInfo(file.temporaryPath()).fileName().startsWith(QStringLiteral(".kept.txt.")));
    EXPECT_EQ(readAll(path), QByteArray("old")) << "the old file stays until the commit";
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.commit()) << qPrintable(file.errorString());
    EXPECT_EQ(readAll(path), QByteArray("new"));
    // The mask keeps the owner, group and other bits and drops Qt's separate "user" bits (0x0700),
    // which describe the current user and would also be set here. The expected value is 0x6040.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Hidden entries must be listed because the temporary name starts with a dot. The list is
    // compared whole, so one leftover fails the test.
    EXPECT_EQ(QDir(inHome("")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
}

// A temporary file swapped for a link while it was written is never put in place, and a file made
// elsewhere is placed only when it is a regular file of this user.
TEST(PlacedFile, OnlyTheFileCreatedHereIsPutInPlace)
{
    const QString victim = inHome("victim.txt");
    TestHome::writeFile(victim, "not to be touched");
    const QString path = inHome("out.txt");
    TestHome::writeFile(path, "old output");
    {
        PlacedFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("written"));
        const QString temporary = file.temporaryPath();
        // The writer still holds its open file while the name is taken from under it, so commit
        // has to notice that the name no longer leads to what was written.
        ASSERT_TRUE(QFile::remove(temporary));
        ASSERT_TRUE(QFile::link(victim, temporary));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(readAll(path), QByteArray("old output"));
        // isFile() follows links, so the second condition is needed to rule out that the planted
        // link itself was moved to the final name.
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QFile::remove(temporary);
    }

    const QString link = inHome(".out.txt.planted.part");
    ASSERT_TRUE(QFile::link(victim, link));
    // The name is already taken by a link, so creation must fail with -1 instead of opening the
    // victim through it.
    EXPECT_EQ(PlacedFile::createExclusive(link, O_WRONLY), -1);
    QString why;
    EXPECT_FALSE(PlacedFile::place(link, path, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("not the file"))) << qPrintable(why);
    EXPECT_EQ(readAll(path), QByteArray("old output"));
    EXPECT_EQ(readAll(victim), QByteArray("not to be touched"));

    const QString made = inHome(".out.txt.made.part");
    // The caller owns the returned descriptor and closes it before the file is placed.
    const int fd = PlacedFile::createExclusive(made, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_TRUE(PlacedFile::place(made, path, &why)) << qPrintable(why);
    EXPECT_EQ(readAll(path), QByteArray("new"));
}

// What a killed run left is removed at the next start; whatever is someone else's, recent, or still
// being written is left alone.
TEST(PlacedFile, OnlyStaleTemporariesOfOurOwnFormAreRemoved)
{
    const QString folder = TestHome::path() + QStringLiteral("/stale");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // A positive age puts the modification time before the start and a negative one after it: -5
    // gives start plus 5 seconds.
    const auto make = [&](const QString& name, qint64 secondsBeforeStart) {
        const QString path = folder + QLatin1Char('/') + name;
        TestHome::writeFile(path, "x");
        const QDateTime when = start.addSecs(-secondsBeforeStart);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // One of ours, held open by a writer that still runs, and made an hour "before" the start.
    PlacedFile running(folder + QStringLiteral("/busy.mp4"));
    ASSERT_TRUE(running.open());
    {
        // A second handle backdates the file, while the descriptor in "running" stays open. Name
        // and age now both say stale, so only the live writer can save it.
        QFile file(running.temporaryPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const struct {
        QString name;
        qint64 age; // seconds before the start; negative: after it
        bool removed;
    } cases[] = {
        {QStringLiteral(".clip.mp4.0123abcd.part"), 3600, true},
        {QStringLiteral(".ConverterFinishItem.plist.89abcdef.part"), 1, true},
        {QStringLiteral(".new.mp4.0123abcd.part"), -5, false},    // written after the start
        {QStringLiteral("clip.mp4.part"), 3600, false},           // a browser's download
        {QStringLiteral(".clip.mp4.part"), 3600, false},          // no random part
        {QStringLiteral(".clip.mp4.0123ABCD.part"), 3600, false}, // not the hex we write
        {QStringLiteral(".clip.mp4.0123abcd.part.bak"), 3600, false},
    };
    for (const auto& c : cases) {
        make(c.name, c.age);
    }
    const QString linked = folder + QStringLiteral("/.link.mp4.0123abcd.part");
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/clip.mp4.part"), linked));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.dir.mp4.0123abcd.part")));

    const QStringList removed = PlacedFile::removeStaleTemporaries(folder, start);
    for (const auto& c : cases) {
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + c.name), !c.removed) << c.name.toStdString();
        EXPECT_EQ(removed.contains(folder + QLatin1Char('/') + c.name), c.removed) << c.name.toStdString();
    }
    // The first two cases account for both entries; a reported link, folder or busy file would
    // raise the count.
    EXPECT_EQ(removed.size(), 2);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.dir.mp4.0123abcd.part")).isDir());
    EXPECT_TRUE(QFileInfo::exists(running.temporaryPath()));
    ASSERT_TRUE(running.write("done"));
    EXPECT_TRUE(running.commit());
    // Names of ours are known by their form, also beside a final name as long as names can be.
    for (const QString& name : {QStringLiteral("a b.mp4"), QString(251, QLatin1Char('n')) + QStringLiteral(".mp4")}) {
        const QString temporary = QFileInfo(PlacedFile::temporaryNameFor(folder + QLatin1Char('/') + name)).fileName();
        EXPECT_TRUE(PlacedFile::isTemporaryName(temporary)) << temporary.toStdString();
        // The limit counts encoded bytes. The long name already has 251 + 4 = 255, and a dot,
        // another dot, eight hex digits and ".part" would make 270, so the name part has to be
        // shortened.
        EXPECT_LE(QFile::encodeName(temporary).size(), 255);
    }
    PlacedFile longest(folder + QLatin1Char('/') + QString(251, QLatin1Char('n')) + QStringLiteral(".mp4"));
    ASSERT_TRUE(longest.open());
    ASSERT_TRUE(longest.write("whole"));
    EXPECT_TRUE(longest.commit()) << longest.errorString().toStdString();
}

} // namespace
