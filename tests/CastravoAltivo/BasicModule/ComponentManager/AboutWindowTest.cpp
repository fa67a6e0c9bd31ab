#include "BasicModule/About/AboutWindowCtrl.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(AboutWindow, TextsFallBackToTheirKeysAndColoursFollowTheTheme)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    AboutWindowCtrl about;
    EXPECT_EQ(about.brandLabel()->text(), QStringLiteral("Ostrelle"));
    EXPECT_EQ(about.nameLabel()->text(), QStringLiteral("CastravoAltivo"));
    EXPECT_TRUE(about.versionLabel()->text().startsWith(QStringLiteral("Version: ")));
    // No translation table: the keys show themselves.
    EXPECT_EQ(about.companyLabel()->text(), QStringLiteral("CFBundleCompanyIntroduction"));
    EXPECT_EQ(about.learnMoreLabel()->text(), QStringLiteral("learnmore"));
    EXPECT_EQ(about.homePageLink()->url(), QStringLiteral("https://www.example.com/"));
    const QColor dark = about.nameLabel()->palette().color(QPalette::WindowText);
    EXPECT_EQ(dark, ThemeColor::commonTextColor().color());

    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    EXPECT_EQ(about.nameLabel()->palette().color(QPalette::WindowText), ThemeColor::commonTextColor().color());
    EXPECT_NE(about.nameLabel()->palette().color(QPalette::WindowText), dark); // recoloured at once
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
}
