/*
 * Checks version comparison and a few file helpers, the latter on real files under the test's home
 * folder.
 */
#include "Pocketrin/Utils.h"
#include "Pocketrin/Version.h"

#include "support/TestHome.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(Version, ComparesByNumericParts)
{
    struct Case {
        const char* left;
        const char* right;
        int expected;
    };
    // Parts compare as numbers, so 4.10 is above 4.9. Missing parts count as 0, which makes 4.4
    // equal to 4.4.0, and text after the digits is ignored. A number too long for an integer must
    // still rank above 1 and not wrap round.
    const Case cases[] = {
        {"10", "4.4.1", 1},    {"4.4.2", "4.4.1", 1}, {"4.4.1", "4.4.1", 0}, {"4.4", "4.4.0", 0},
        {"4.4", "4.4.1", -1},  {"4.2", "4.2", 0},     {"4.10", "4.9", 1},    {"13.2 beta", "13.2", 0},
        {"5.1rc2", "5.1", 0},  {"", "0", 0},          {"x.y", "0.0", 0},     {"99999999999999999999999", "1", 1},
        {"2.2", "10.0.1", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Version(QString::fromLatin1(c.left)).compare(Version(QString::fromLatin1(c.right))), c.expected)
            << c.left << " vs " << c.right;
    }
    // Any version ranks above a null one.
    EXPECT_EQ(Version::createFromString(QStringLiteral("1"))->compare(std::shared_ptr<Version>()), 1);
}

TEST(Utils, FileHelpers)
{
    const QString folder = TestHome::path() + QStringLiteral("/utils/a/b");
    EXPECT_TRUE(Utils::createDirectory(folder));
    EXPECT_TRUE(Utils::fileExsit(folder));
    TestHome::writeFile(folder + QStringLiteral("/clip.final.mp4"), QByteArray(7, 'x'));
    EXPECT_EQ(Utils::fileSize(folder + QStringLiteral("/clip.final.mp4")), 7);
    // A folder exists for fileExsit but has size 0, as does an empty path.
    EXPECT_EQ(Utils::fileSize(folder), 0);
    EXPECT_EQ(Utils::fileSize(QString()), 0);
    EXPECT_FALSE(Utils::fileExsit(QString()));
    // Only the last suffix is cut off, so the inner ".final" stays.
    EXPECT_EQ(Utils::getFileName(QStringLiteral("/x/clip.final.mp4")), QStringLiteral("clip.final"));
}
