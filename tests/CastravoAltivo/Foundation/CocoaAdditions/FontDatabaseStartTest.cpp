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
