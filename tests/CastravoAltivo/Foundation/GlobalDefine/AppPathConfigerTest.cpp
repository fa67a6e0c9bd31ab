/*
 * Checks where the app keeps its folders and how the two GIF folder settings behave. The first
 * test pins the defaults to the data, cache and pictures folders and makes sure that asking for
 * them creates nothing on disk. The second begins with an empty export setting, then stores its
 * own folders and reads them back through the getters, the raw keys and a second reader of the
 * same settings file.
 */
#include "Foundation/GlobalDefine/AppPathConfiger.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"

#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(AppPathConfiger, ProductFoldersUnderTheXdgFolders)
{
    const QString pictures = AppPathConfiger::picturesFolder();
    EXPECT_TRUE(pictures.startsWith(TestHome::path()));
    EXPECT_EQ(AppPathConfiger::defaultZRKSupportPath(), AppPaths::dataHome() + QStringLiteral("/Castravo"));
    EXPECT_EQ(AppPathConfiger::defaultSupportPath(), AppPaths::dataHome() + QStringLiteral("/Ostrelle/CastravoAltivo"));
    EXPECT_EQ(AppPathConfiger::defaultArtworkDirectory(),
              AppPaths::cacheHome() + QStringLiteral("/Ostrelle/CastravoAltivo/Album Artwork"));
    EXPECT_EQ(AppPathConfiger::defaultPhotoSavePath(), pictures + QStringLiteral("/Castravo"));
    // None of these is made by asking.
    for (const QString& path : {AppPathConfiger::defaultZRKSupportPath(), AppPathConfiger::defaultArtworkDirectory(),
                                AppPathConfiger::defaultPhotoSavePath()}) {
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    }
}

TEST(AppPathConfiger, GifFoldersFallBackAndRoundTrip)
{
    const QString pictures = AppPathConfiger::picturesFolder();
    const QString fallback = pictures + QStringLiteral("/Castravo Photos/GIFS");

    // An empty stored text counts as none; the fallback export folder is made.
    UserDefaults::standard().setObject(QString(), kGifPhotoExportDirectoryURL);
    EXPECT_EQ(AppPathConfiger::gifPhotoExportPath(), fallback);
    // Has to follow the getter call, since the folder is made while its path is being fetched.
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    // No import folder is stored by this test before here, so the expectation needs settings in
    // which none was left behind.
    EXPECT_EQ(AppPathConfiger::gifPhotoImportPath(), pictures);

    const QString exportTo = TestHome::path() + QStringLiteral("/gif out");
    const QString importFrom = TestHome::path() + QStringLiteral("/gif in");
    AppPathConfiger::setGifPhotoExportPath(exportTo);
    AppPathConfiger::setGifPhotoImportPath(importFrom);
    EXPECT_EQ(AppPathConfiger::gifPhotoExportPath(), exportTo);
    EXPECT_EQ(AppPathConfiger::gifPhotoImportPath(), importFrom);
    // The key texts are spelled out instead of using the constants: a changed key would lose
    // folders already stored, and fails here.
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("KGifPhotoExportDirectoryURL")), exportTo);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("KGifPhotoImportDirectoryURL")), importFrom);
    // A stored folder is not made.
    EXPECT_FALSE(QFileInfo::exists(exportTo));

    // The settings survive a new reader of the same file.
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    // This reader sees what is in the file, so synchronize() must have written it first.
    UserDefaults reread(UserDefaults::standard().filePath());
    EXPECT_EQ(reread.stringForKey(kGifPhotoExportDirectoryURL), exportTo);
}

} // namespace
