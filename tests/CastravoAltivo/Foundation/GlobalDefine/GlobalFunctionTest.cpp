/*
 * Exercises the free helper functions: size texts, file sizes, the test for paths on an optical
 * disc, resource images and the search for installed applications. Files, links and folders are
 * made under the test home, and the disc test is handed its own list of mount points, so no real
 * disc is needed. The resource and application lookups are steered through environment variables,
 * which stay set for the rest of the process.
 */
#include "Foundation/GlobalDefine/GlobalFunction.h"

#include "Platform/AppPaths.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using TestHome::writeFile;

TEST(GlobalFunction, SizeTexts)
{
    // A size moves to the next unit only above the full unit: 1'048'576 bytes is still 1024.0 KB
    // in the binary text, and one byte more is 1.0 MB. There is no text in bytes, so 999 rounds to
    // 1.0 KB, while zero and negative sizes read 0 MB.
    const struct {
        int64_t bytes;
        const char* decimal;
        const char* binary;
    } rows[] = {
        {0, "0 MB", "0 MB"},
        {-1, "0 MB", "0 MB"},
        {999, "1.0 KB", "1.0 KB"},
        {1'500'000, "1.5 MB", "1.4 MB"},
        {1'000'000, "1000.0 KB", "976.6 KB"},
        {1'000'000'000, "1000.0 MB", "953.7 MB"},
        {1'048'576, "1.0 MB", "1024.0 KB"},
        {1'048'577, "1.0 MB", "1.0 MB"},
        {5'000'000'000, "5.0 GB", "4.7 GB"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(convertSizeToMacOSString(row.bytes), QString::fromLatin1(row.decimal)) << row.bytes;
        EXPECT_EQ(convertSizeToStandardString(row.bytes), QString::fromLatin1(row.binary)) << row.bytes;
    }
}

TEST(GlobalFunction, VersionTestsAndFixedAnswers)
{
    EXPECT_TRUE(isOSOfCatalina());
    EXPECT_TRUE(isOSOfLion());
    EXPECT_FALSE(isFolderAvailableAsOutputFolder());
}

TEST(GlobalFunction, FileSizes)
{
    const QString path = TestHome::path() + QStringLiteral("/sizes/five.bin");
    writeFile(path, "12345");
    EXPECT_EQ(getFileSize(path), 5);
    // A missing file and an empty path both give 0, the same answer as an empty file would.
    EXPECT_EQ(getFileSize(path + QStringLiteral(".missing")), 0);
    EXPECT_EQ(getFileSize(QString()), 0);
}

TEST(GlobalFunction, OpticalDiscPaths)
{
    const QString root = TestHome::path() + QStringLiteral("/media");
    const QString disc = root + QStringLiteral("/DISC");
    QDir().mkpath(disc + QStringLiteral("/VIDEO_TS"));
    QDir().mkpath(root + QStringLiteral("/DISC2"));
    writeFile(disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"), "x");
    // The link lies outside the mount point, so a path through it matches only once it has been
    // resolved to the VIDEO_TS folder.
    ASSERT_TRUE(QFile::link(disc + QStringLiteral("/VIDEO_TS"), TestHome::path() + QStringLiteral("/shortcut")));

    const QStringList mounts{disc};
    EXPECT_TRUE(IsDVDDiscPath(disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"), mounts));
    EXPECT_TRUE(IsDVDDiscPath(disc + QStringLiteral("/VIDEO_TS"), mounts));
    EXPECT_TRUE(IsDVDDiscPath(disc, mounts));
    // Links are resolved first.
    EXPECT_TRUE(IsDVDDiscPath(TestHome::path() + QStringLiteral("/shortcut/VTS_01_1.VOB"), mounts));
    // A volume whose name starts like the disc's is another volume.
    EXPECT_FALSE(IsDVDDiscPath(root + QStringLiteral("/DISC2"), mounts));
    // The folder that holds the mount point is not itself on the disc.
    EXPECT_FALSE(IsDVDDiscPath(root, mounts));
    EXPECT_FALSE(IsDVDDiscPath(QString(), mounts));
    EXPECT_FALSE(IsDVDDiscPath(disc, {}));

    // More than 20 levels below the disc's root is too deep to count.
    QString deep = disc;
    // Builds 21 levels of "/d". Cutting the last two characters leaves 20, the deepest path still
    // accepted. The folders are not created, so the paths need not exist.
    for (int i = 0; i < 21; ++i) {
        deep += QStringLiteral("/d");
    }
    EXPECT_TRUE(IsDVDDiscPath(deep.left(deep.size() - 2), mounts));
    EXPECT_FALSE(IsDVDDiscPath(deep, mounts));

    // Nothing in the test home is on an optical disc of this machine.
    EXPECT_FALSE(IsDVDDiscPath(disc));
}

TEST(GlobalFunction, ResourceImagesAndInstalledApplications)
{
    const QString resources = TestHome::path() + QStringLiteral("/resources");
    QDir().mkpath(resources);
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(resources + QStringLiteral("/metal_background.png")));
    qputenv("CASTRAVO_RESOURCES", resources.toUtf8());
    const QImage loaded = createImageWithName(QStringLiteral("metal_background.png"));
    EXPECT_EQ(loaded.size(), QSize(4, 3));
    EXPECT_TRUE(createImageWithName(QStringLiteral("missing.png")).isNull());
    // This path leads back to the picture saved above, so the null image comes from refusing the
    // name and not from a missing file.
    EXPECT_TRUE(createImageWithName(QStringLiteral("../resources/metal_background.png")).isNull());

    // Points the system folders at a place that does not exist, so applications installed on the
    // machine cannot change the answers.
    qputenv("XDG_DATA_DIRS", (TestHome::path() + QStringLiteral("/no-system-data")).toUtf8());
    const QString applications = AppPaths::dataHome() + QStringLiteral("/applications");
    writeFile(applications + QStringLiteral("/org.example.Player.desktop"), "[Desktop Entry]\nName=Player\n");
    writeFile(applications + QStringLiteral("/viewer.desktop"), "[Desktop Entry]\nName=Viewer\n");
    // The file name has a capital P and the id does not: case is ignored.
    EXPECT_TRUE(hasInstalledAppWithBundleID(QStringLiteral("org.example.player")));
    // viewer.desktop shares only the last part of this id, and that is enough for a match.
    EXPECT_TRUE(hasInstalledAppWithBundleID(QStringLiteral("org.example.Viewer")));
    EXPECT_FALSE(hasInstalledAppWithBundleID(QStringLiteral("org.example.missing")));
    EXPECT_FALSE(hasInstalledAppWithBundleID(QString()));
}

} // namespace
