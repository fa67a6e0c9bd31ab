/*
 * Checks how colour names become colours in the light and dark themes, and how the ThemeColor
 * proxies built on them behave. Names are first resolved against a theme passed in, which leaves
 * the current theme alone. Proxies are then read through the current theme, so the expected values
 * in those tests are the dark ones. The rest covers conversion between colour spaces, cache keys,
 * and the palettes given to the dialogs and menus that Qt builds.
 */
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ColorHookSystemColor.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include <QColor>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Writes red, green and blue as 0 to 255 and alpha as a fraction with two decimals, so a colour at
// 60 percent reads like 76,223,253,0.60. An invalid QColor also comes out as 0,0,0,1.00, which is
// why validity needs a check of its own.
QString rgba(const QColor& c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

TEST(ThemeColor, ResolvesPerTheme)
{
    const auto light = ThemeManager::lightTheme();
    const auto dark = ThemeManager::darkTheme();
    const struct {
        const char* name;
        const char* light;
        const char* dark;
    } rows[] = {
        // plain rows
        {"toolbarSelectedColor", "51,213,87,1.00", "51,213,87,1.00"},
        {"hBFillOverTextColor", "47,43,44,1.00", "58,155,218,1.00"},
        // an alias follows the theme it is asked of
        {"commonTextColor", "27,27,27,1.00", "177,177,177,1.00"},
        {"color_7F7F7F", "27,27,27,1.00", "127,127,127,1.00"},
        {"headerBgColor", "254,255,255,1.00", "55,51,52,1.00"},
        // alpha rows
        {"lineIndicatorBG1", "240,238,248,1.00", "76,223,253,0.60"},
        {"lineIndicatorBG2", "162,60,44,1.00", "39,228,240,0.60"},
        {"fullscreenPlayerOptionViewBGColor", "41,41,41,0.80", "41,41,41,0.80"},
        // fractions and platform colours
        {"openUsbHint_Color", "146,146,146,1.00", "143,143,143,1.00"},
        {"mediaInfoboxColor", "227,228,229,1.00", "0,0,0,0.00"},
        {"mediaInfoboxLineColor", "227,228,229,1.00", "0,0,0,0.10"},
        // names no palette has, and a name nobody knows: black
        {"commonNormalTextColor", "0,0,0,1.00", "0,0,0,1.00"},
        {"loginBGColor", "0,0,0,1.00", "0,0,0,1.00"},
        {"noSuchColour", "0,0,0,1.00", "0,0,0,1.00"},
        {"color_7B4DBC", "123,77,188,1.00", "76,223,253,1.00"},
    };
    for (const auto& row : rows) {
        const QString name = QLatin1String(row.name);
        EXPECT_EQ(rgba(ThemeColor::colorForTheme(light.get(), name)), QLatin1String(row.light)) << row.name;
        EXPECT_EQ(rgba(ThemeColor::colorForTheme(dark.get(), name)), QLatin1String(row.dark)) << row.name;
    }
    // The light fraction components are kept exactly, not rounded through 255.
    EXPECT_NEAR(ThemeColor::colorForTheme(light.get(), QStringLiteral("progressColor")).redF(), 0.22, 1e-4);
}

TEST(ThemeColor, EveryAccessorResolvesInBothThemes)
{
    const QStringList names = ThemeColor::allColorNames();
    // Adding or removing a colour name means changing this count too, so a name cannot drop out of
    // the list unnoticed.
    EXPECT_EQ(names.size(), 97);
    for (const auto& theme : ThemeManager::share().themes()) {
        for (const QString& name : names) {
            EXPECT_TRUE(ThemeColor::colorForTheme(theme.get(), name).isValid()) << qPrintable(name);
        }
    }
    // The current (default) theme is dark.
    EXPECT_EQ(rgba(ThemeColor::color_7B4DBC()), QStringLiteral("76,223,253,1.00"));
    EXPECT_EQ(ThemeColor::commonTextColor().themeColorSelector(), QStringLiteral("commonTextColor"));
}

TEST(ThemeColor, ProxiesAreSharedAndConvertible)
{
    // Two calls of one accessor give equal proxies; the comparison concerns the proxy and not the
    // colour it shows at the moment.
    EXPECT_EQ(ThemeColor::commonTextColor(), ThemeColor::commonTextColor());
    EXPECT_FALSE(ThemeColor::commonTextColor() == ThemeColor::orangeTextColor());

    // The custom space name is mapped to GenericRGB. The result is still a proxy for the same
    // colour name and differs only in its space.
    const ThemeColor rgb = ThemeColor::commonTextColor().colorUsingColorSpaceName(QStringLiteral("NSCustomColorSpace"));
    EXPECT_EQ(rgb, ThemeColor::colorWithSelector(QStringLiteral("commonTextColor"), ThemeColorSpace::GenericRGB));
    EXPECT_EQ(rgb.themeColorSpace(), ThemeColorSpace::GenericRGB);
    // There is no conversion to a pattern, and the result is a null proxy and not the unconverted
    // colour.
    EXPECT_TRUE(ThemeColor::commonTextColor().colorUsingColorSpaceName(QStringLiteral("NSPatternColorSpace")).isNull());

    const ThemeColor grey = ThemeColor::color_F9745F().colorUsingColorSpace(ThemeColorSpace::DeviceGray);
    const QColor value = grey.color();
    // The accent colour has unequal components, so equal ones here prove that the conversion to
    // grey took place.
    EXPECT_EQ(value.red(), value.green());
    EXPECT_EQ(value.green(), value.blue());

    const ThemeColor cmyk = ThemeColor::color_F9745F().colorUsingColorSpace(ThemeColorSpace::DeviceCMYK);
    // Colours compare equal only within one colour model.
    EXPECT_EQ(cmyk.color(), cmyk.color().toCmyk());
    // toCmyk() leaves a CMYK colour as it is, while toRgb() changes its model. Together the two
    // checks show that color() returns a CMYK value and not an RGB one that merely looks the same.
    EXPECT_NE(cmyk.color(), cmyk.color().toRgb());

    // A proxy without a name reads as white, whereas an unknown name reads as black.
    EXPECT_EQ(rgba(ThemeColor().color()), QStringLiteral("255,255,255,1.00"));
    EXPECT_EQ(rgba(ThemeColor::color_7B4DBC().colorWithAlphaComponent(0.5)), QStringLiteral("76,223,253,0.50"));
    // Level 1.0 goes the whole way: a full shadow is black and a full highlight is white, whatever
    // the starting colour.
    EXPECT_EQ(rgba(ThemeColor::color_7B4DBC().shadowWithLevel(1.0)), QStringLiteral("0,0,0,1.00"));
    EXPECT_EQ(rgba(ThemeColor::color_7B4DBC().highlightWithLevel(1.0)), QStringLiteral("255,255,255,1.00"));
}

TEST(ThemeColor, CacheKeysAreExactTuples)
{
    // Distinct names, spaces and themes never share a key.
    const auto dark = ThemeManager::darkTheme();
    const ThemeCacheKey a = ThemeCommon::cacheKeyWithSelector(QStringLiteral("a"));
    // Leaving out the space and the theme is the same as passing None and a null theme, so both
    // spellings must share one cache entry.
    EXPECT_EQ(a, ThemeCommon::cacheKeyWithSelector(QStringLiteral("a"), ThemeColorSpace::None, nullptr));
    EXPECT_FALSE(a == ThemeCommon::cacheKeyWithSelector(QStringLiteral("b")));
    EXPECT_FALSE(a == ThemeCommon::cacheKeyWithSelector(QStringLiteral("a"), ThemeColorSpace::DeviceRGB));
    EXPECT_FALSE(a == ThemeCommon::cacheKeyWithSelector(QStringLiteral("a"), dark.get()));
}

} // namespace

// The windows Qt builds itself are dark like the rest: a file dialog down to its file list, the
// menus, and a text field's own context menu.
TEST(ThemeColor, StandardDialogsAndMenusTakeTheThemePalette)
{
    // Called before the widgets below are made, so that they pick up the palettes for their
    // classes.
    ColorHookSystemColor::applyStandardWidgetPalettes();
    QFileDialog dialog;
    // A native dialog would not be built from Qt widgets, and the search for its list view would
    // find nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), ThemeColor::windowBackgroundColor().color());
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText), ThemeColor::commonTextColor().color());
    const QList<QListView*> lists = dialog.findChildren<QListView*>();
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_EQ(lists.first()->palette().color(QPalette::Base), ThemeColor::textfieldBGColor().color());

    // A menu takes its class's palette when it is polished, as it is before it shows.
    QMenu menu;
    menu.ensurePolished();
    EXPECT_EQ(menu.palette().color(QPalette::Window), ThemeColor::menuBackgroundColor().color());
    EXPECT_EQ(menu.palette().color(QPalette::WindowText), ThemeColor::menuTextColor().color());
    QLineEdit field;
    // The caller owns the menu that createStandardContextMenu() returns. The pointer is declared
    // after the field, so the menu is destroyed first and the field does not delete it a second
    // time.
    const std::unique_ptr<QMenu> standard(field.createStandardContextMenu());
    standard->ensurePolished();
    EXPECT_EQ(standard->palette().color(QPalette::Window), ThemeColor::menuBackgroundColor().color());
    // Entries that cannot be used take their colour from the Disabled group, which has to be set
    // apart from the normal text.
    EXPECT_EQ(standard->palette().color(QPalette::Disabled, QPalette::Text),
              ThemeColor::menuTextDisableColor().color());
    // The application's own windows keep theirs.
    QWidget plain;
    // Shows that the palettes are set for certain widget classes and not for the whole
    // application.
    EXPECT_NE(plain.palette().color(QPalette::Window), ThemeColor::windowBackgroundColor().color());
}
