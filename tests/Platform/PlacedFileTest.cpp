#include "Platform/PlacedFile.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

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
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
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
        ASSERT_TRUE(QFile::remove(temporary));
        ASSERT_TRUE(QFile::link(victim, temporary));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(readAll(path), QByteArray("old output"));
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QFile::remove(temporary);
    }

    const QString link = inHome(".out.txt.planted.part");
    ASSERT_TRUE(QFile::link(victim, link));
    EXPECT_EQ(PlacedFile::createExclusive(link, O_WRONLY), -1);
    QString why;
    EXPECT_FALSE(PlacedFile::place(link, path, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("not the file"))) << qPrintable(why);
    EXPECT_EQ(readAll(path), QByteArray("old output"));
    EXPECT_EQ(readAll(victim), QByteArray("not to be touched"));

    const QString made = inHome(".out.txt.made.part");
    const int fd = PlacedFile::createExclusive(made, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_TRUE(PlacedFile::place(made, path, &why)) << qPrintable(why);
    EXPECT_EQ(readAll(path), QByteArray("new"));
}

} // namespace
