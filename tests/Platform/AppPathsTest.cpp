/*
 * Checks the folders the application derives from its environment: where they lie, that they are
 * created with mode 0700, and how a relative or overriding variable is treated. Expected paths
 * start from the test home, and the tests that change a variable put the saved value back for
 * those that run later.
 */
#include "Platform/AppPaths.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Keeps just the nine permission bits. When stat fails, info stays zeroed, so the result is 0
    // and a comparison with 0700 fails.
    return info.st_mode & 0777;
}

} // namespace

TEST(AppPaths, FoldersFollowXdgVariablesAndArePrivate)
{
    const QString home = TestHome::path();
    EXPECT_EQ(AppPaths::configHome(), home + QStringLiteral("/.config"));
    EXPECT_EQ(AppPaths::stateHome(), home + QStringLiteral("/.local/state"));

    const QString config = AppPaths::configDir();
    EXPECT_EQ(config, home + QStringLiteral("/.config/Ostrelle/CastravoAltivo"));
    EXPECT_TRUE(QFileInfo(config).isDir());
    EXPECT_EQ(modeOf(config), mode_t(0700));
    EXPECT_EQ(modeOf(home + QStringLiteral("/.config/Ostrelle")), mode_t(0700));
    for (const QString& dir : {AppPaths::dataDir(), AppPaths::stateDir(), AppPaths::cacheDir()}) {
        EXPECT_TRUE(dir.startsWith(home)) << qPrintable(dir);
        EXPECT_EQ(modeOf(dir), mode_t(0700)) << qPrintable(dir);
    }
}

TEST(AppPaths, RelativeXdgValueIsIgnored)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(AppPaths::cacheHome(), QDir::homePath() + QStringLiteral("/.cache"));
    qputenv("XDG_CACHE_HOME", saved);
}

TEST(AppPaths, FolderUnderAFileCannotBeMade)
{
    const QString file = TestHome::path() + QStringLiteral("/plain-file");
    // An ordinary file in the parent's place makes creating "sub" below it impossible, whatever
    // the permissions.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_FALSE(AppPaths::makePrivateFolder(file + QStringLiteral("/sub")));
}

TEST(AppPaths, ResourcesDirHonoursOverride)
{
    const QByteArray saved = qgetenv("CASTRAVO_RESOURCES");
    qputenv("CASTRAVO_RESOURCES", "/opt/res/");
    // The trailing slash of the variable's value is dropped.
    EXPECT_EQ(AppPaths::resourcesDir(), QStringLiteral("/opt/res"));
    qunsetenv("CASTRAVO_RESOURCES");
    EXPECT_TRUE(AppPaths::resourcesDir().endsWith(QStringLiteral("/share/CastravoAltivo")));
    qputenv("CASTRAVO_RESOURCES", saved);
}
