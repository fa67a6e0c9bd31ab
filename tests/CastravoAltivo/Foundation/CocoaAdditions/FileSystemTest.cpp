/*
 * Exercises folder sizes, file dates, file references and UTF-32 conversion on real files. Each
 * file system test builds its items in a temporary directory that is removed when the test ends,
 * so the tests share no files. Besides the normal answers, they fix what a missing path, an
 * invalid date or a null pointer gives.
 */
#include "Foundation/CocoaAdditions/FileManagerDate.h"
#include "Foundation/CocoaAdditions/FileManagerFileSize.h"
#include "Foundation/CocoaAdditions/StringFSRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates a file of the given size. A failed ASSERT leaves only this helper, not the calling test,
// and needs the void return type.
void writeFile(const QString& path, qsizetype size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
}

} // namespace

TEST(FileManagerFileSize, SumsTheTreeAndAnswersZeroForAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub/deeper")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/empty")));
    writeFile(root + QStringLiteral("/a.bin"), 100);
    writeFile(root + QStringLiteral("/.hidden"), 7);
    writeFile(root + QStringLiteral("/sub/b.bin"), 2000);
    writeFile(root + QStringLiteral("/sub/deeper/c.bin"), 30000);
    // Links neither count nor loop.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/loop")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.bin"), root + QStringLiteral("/a.link")));

    // 100 + 7 + 2000 + 30000 = 32107. The sizes differ in magnitude, so a wrong total shows which
    // file was missed or counted twice; the 7 is the hidden file.
    EXPECT_EQ(FileManagerFileSize::sizeOfItemAtPath(root), 32107u);
    // A link inside the tree is skipped, but a link given as the starting path is followed to its
    // target.
    EXPECT_EQ(FileManagerFileSize::sizeOfItemAtPath(root + QStringLiteral("/sub/loop")), 32107u);
    EXPECT_EQ(FileManagerFileSize::sizeOfItemAtPath(root + QStringLiteral("/a.bin")), 0u);
    EXPECT_EQ(FileManagerFileSize::sizeOfItemAtPath(root + QStringLiteral("/missing")), 0u);
    EXPECT_EQ(FileManagerFileSize::sizeOfItemAtPath(QString()), 0u);
}

TEST(FileManagerDate, ModificationDateRoundTripAndNoCreationSetter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    writeFile(path, 3);

    // The 123 milliseconds at the end make the round trip fail if the date is cut to whole
    // seconds.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'600'000'000'123);
    EXPECT_TRUE(FileManagerDate::setFileModificationDate(when, path));
    EXPECT_EQ(FileManagerDate::fileModificationDateAtPath(path), when);
    // An invalid date and a missing file are each reported as failure.
    EXPECT_FALSE(FileManagerDate::setFileModificationDate(QDateTime(), path));
    EXPECT_FALSE(FileManagerDate::setFileModificationDate(when, dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileManagerDate::fileModificationDateAtPath(dir.filePath(QStringLiteral("missing"))).isValid());

    // Birth time is there only where the file system keeps it; when it is, it is near now.
    const QDateTime born = FileManagerDate::fileCreationDateAtPath(path);
    if (born.isValid()) {
        // Ten minutes either way leave room for a slow run or a file system clock that differs a
        // little.
        EXPECT_LT(qAbs(born.secsTo(QDateTime::currentDateTime())), 600);
    }
    // Setting the creation date answers false even though the file exists and the date is valid.
    EXPECT_FALSE(FileManagerDate::setFileCreationDate(when, path));
    EXPECT_FALSE(FileManagerDate::fileCreationDateAtPath(dir.filePath(QStringLiteral("missing"))).isValid());
}

TEST(StringFSRef, ReferenceFollowsTheItemAndUtf32RoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("é clip.mp4"));
    writeFile(path, 1);
    const std::optional<FileReference> before = StringFSRef::fsref(path);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->canonicalPath, QFileInfo(path).canonicalFilePath());
    const QString renamed = dir.filePath(QStringLiteral("renamed.mp4"));
    ASSERT_TRUE(QFile::rename(path, renamed));
    const std::optional<FileReference> after = StringFSRef::fsref(renamed);
    ASSERT_TRUE(after.has_value());
    // A rename within one directory keeps the inode and device, so the pair identifies the item
    // while its path changes.
    EXPECT_EQ(after->inode, before->inode);
    EXPECT_EQ(after->device, before->device);
    EXPECT_FALSE(StringFSRef::fsref(path).has_value());

    // Three code points but four UTF-16 units, as U+1F600 takes a surrogate pair in a QString. The
    // UTF-32 form must have exactly three units.
    const QString text = QStringLiteral("a\u00e9\U0001F600");
    const std::u32string units = StringFSRef::utf32String(text);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[2], char32_t(0x1F600));
    // The way back gets only a pointer, so the terminating zero is what marks the end of the text.
    EXPECT_EQ(units.c_str()[3], char32_t(0));
    EXPECT_EQ(StringFSRef::stringWithUtf32string(units.c_str()), text);
    EXPECT_TRUE(StringFSRef::stringWithUtf32string(nullptr).isNull());
}
