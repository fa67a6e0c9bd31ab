/*
 * Runs four file-writing classes against a small file system that is filled on purpose. The order
 * matters: the old files are written and read back while there is room, then the disk is filled,
 * then each store tries to save again. Comparing the bytes afterwards shows whether a failed save
 * touched the old file.
 */
#include "Platform/AtomicFile.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "support/FullFileSystem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that can't be opened apart from an empty one, which would also read
    // as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every store that saves whole files, on a disk that fills up between two saves: the second save
// answers failure and the first file stays byte for byte, with no temporary file left behind.
TEST(FullDisk, EveryStoreAnswersFailureAndKeepsTheOldFile)
{
    FullFileSystem disk;
    if (!disk.isMounted()) {
        // GTEST_SKIP returns from the test, so nothing below runs where the disk can't be mounted.
        GTEST_SKIP() << "no small file system to fill: " << qPrintable(disk.reason());
    }
    const QString folder = disk.path();
    const QVariantMap before{{QStringLiteral("name"), QStringLiteral("before")}};
    const QVariantMap after{{QStringLiteral("name"), QStringLiteral("after, and longer than before")}};

    const QString atomic = folder + QStringLiteral("/atomic.bin");
    const QString plist = folder + QStringLiteral("/list.plist");
    const QString archive = folder + QStringLiteral("/ConverterFinishItem.plist");
    const QString settings = folder + QStringLiteral("/settings.plist");
    ASSERT_TRUE(AtomicFile::write(atomic, "old contents"));
    ASSERT_TRUE(PropertyList::writeFile(plist, before));
    ASSERT_TRUE(KeyedArchiver::writeArchive(PropertyList::toData(before, PropertyList::Format::Binary), archive));
    UserDefaults defaults(settings);
    defaults.setObject(QStringLiteral("before"), QStringLiteral("name"));
    ASSERT_TRUE(defaults.synchronize());

    const QStringList files{atomic, plist, archive, settings};
    // Taken before fill(), as the reference for the byte comparison at the end.
    QList<QByteArray> saved;
    for (const QString& file : files) {
        saved << readAll(file);
    }
    ASSERT_TRUE(disk.fill());

    QString error;
    EXPECT_FALSE(AtomicFile::write(atomic, QByteArray("new contents"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left"))) << qPrintable(error);
    EXPECT_FALSE(PropertyList::writeFile(plist, after));
    EXPECT_FALSE(KeyedArchiver::writeArchive(PropertyList::toData(after, PropertyList::Format::Binary), archive));
    defaults.setObject(QStringLiteral("after, and longer than before"), QStringLiteral("name"));
    EXPECT_FALSE(defaults.synchronize());

    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(readAll(files[i]), saved[i]) << qPrintable(files[i]);
    }
    // Hidden is included so that a temporary file with a leading dot is counted too. Four stores
    // and the filler make 5 entries.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), files.size() + 1) // and the filler
        << qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')));
}

} // namespace
