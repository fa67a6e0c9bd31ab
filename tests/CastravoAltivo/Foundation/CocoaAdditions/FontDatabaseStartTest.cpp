#include "Foundation/CocoaAdditions/FontDatabaseStart.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

// Told the application is ready, the worker fills the font list; never told (a second copy that
// leaves at once), it stops after fontconfig's set-up. Neither way leaves a thread behind.
TEST(FontDatabaseStart, FillsTheFontListOrStopsWithoutTheApplication)
{
    {
        FontDatabaseStart neverTold;
    }
    FontDatabaseStart fonts;
    fonts.applicationReady();
    fonts.wait();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans")));
    fonts.wait();
}

// Waiting for fontconfig's set-up returns before the fill ends or after it; after the worker is
// joined it returns at once.
TEST(FontDatabaseStart, WaitingForFontconfigNeverHangs)
{
    FontDatabaseStart fonts;
    fonts.waitForFontconfig();
    fonts.applicationReady();
    fonts.waitForFontconfig();
    fonts.wait();
    fonts.waitForFontconfig();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
