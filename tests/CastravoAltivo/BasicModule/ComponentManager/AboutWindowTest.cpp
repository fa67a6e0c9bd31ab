/*
 * Builds the About window and checks its texts, its link and its colours. The texts are compared
 * with the sentences expected from the strings table, and direct lookups cover the fallback for
 * missing entries. The theme is then switched while the window exists, to see that its labels
 * follow.
 */
#include "BasicModule/About/AboutWindowCtrl.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(AboutWindow, TextsComeFromItsTableAndColoursFollowTheTheme)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    AboutWindowCtrl about;
    EXPECT_EQ(about.brandLabel()->text(), QStringLiteral("Ostrelle"));
    EXPECT_EQ(about.nameLabel()->text(), QStringLiteral("CastravoAltivo"));
    EXPECT_TRUE(about.versionLabel()->text().startsWith(QStringLiteral("Version: ")));
    // The shipped strings table has a sentence for every key the window asks; a key it lacks
    // shows itself.
    EXPECT_TRUE(about.companyLabel()->text().startsWith(QStringLiteral("Ostrelle makes easy tools")));
    EXPECT_EQ(about.learnMoreLabel()->text(), QStringLiteral("Learn more about Ostrelle and its products:"));
    EXPECT_EQ(about.homePageLink()->text(), QStringLiteral("Home Page"));
    EXPECT_EQ(about.productPageLink()->text(), QStringLiteral("Product Overview"));
    EXPECT_EQ(about.window()->windowTitle(), QStringLiteral("About"));
    // Two ways to miss: a key absent from a real table, then a key looked up in a table that does
    // not exist. Both give back the key itself.
    EXPECT_EQ(InfoPlist::localizedStringForKey(QStringLiteral("NoSuchKey"), QStringLiteral("AboutWindowCtrl")),
              QStringLiteral("NoSuchKey"));
    EXPECT_EQ(InfoPlist::localizedStringForKey(QStringLiteral("learnmore"), QStringLiteral("NoSuchTable")),
              QStringLiteral("learnmore"));
    EXPECT_EQ(about.homePageLink()->url(), QStringLiteral("https://www.example.com/"));
    // Kept from before the switch, so the comparison after it can show that the label really
    // changed and not just that it matches the current theme.
    const QColor dark = about.nameLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(dark, ThemeColor::commonTextColor().color());

    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    EXPECT_EQ(about.nameLabel()->palette().color(QPalette::WindowText), ThemeColor::commonTextColor().color());
    EXPECT_NE(about.nameLabel()->palette().color(QPalette::WindowText), dark); // recoloured at once
    // The theme is shared by the whole process, so dark is put back for later tests. A failed
    // EXPECT does not leave the test, so this line still runs.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
}
