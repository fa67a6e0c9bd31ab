/*
 * These tests cover how a slice text becomes a style, how an image is divided into parts, and how
 * the sheets of a theme are registered. The first two work on plain values. The last one writes
 * two small sheets of its own, points the resource folder at them and then switches themes,
 * watching the shared slice manager follow each change.
 */
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIStyle.h"
#include "Groundel/SlicesManager.h"
#include "Platform/NotificationCenter.h"

#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(UIStyle, ParsesSliceTexts)
{
    // Parts are split at commas and trimmed, in the order normal, hover, down, disabled. Missing
    // down and disabled parts take the normal name, but a part given as empty stays empty, as the
    // hover of "a,,c" does. A fifth part is ignored.
    const struct {
        const char* text;
        const char* normal;
        const char* hover;
        const char* down;
        const char* disabled;
    } cases[] = {
        {"a, b", "a", "b", "a", "a"},
        {"a,,c", "a", "", "c", "a"},
        {"  \n ", "", "", "", ""},
        {"n,h,d,x,extra", "n", "h", "d", "x"},
        {" mainform-745 ,mainform-746", "mainform-745", "mainform-746", "mainform-745", "mainform-745"},
    };
    for (const auto& c : cases) {
        const auto style = UIStyle::styleWithSlice(QLatin1String(c.text));
        ASSERT_TRUE(style) << c.text;
        EXPECT_EQ(style->normalSlice(), QLatin1String(c.normal)) << c.text;
        EXPECT_EQ(style->hoverSlice(), QLatin1String(c.hover)) << c.text;
        EXPECT_EQ(style->downSlice(), QLatin1String(c.down)) << c.text;
        EXPECT_EQ(style->disableSlice(), QLatin1String(c.disabled)) << c.text;
        EXPECT_EQ(style->drawMode(), 0);
    }
    // A null text gives no style at all, while the blank text above gives a style with empty
    // names.
    EXPECT_FALSE(UIStyle::styleWithSlice(QString()));
    EXPECT_TRUE(UIStyle::styleWithSliceArray({}).normalSlice().isNull());
    const UIStyle named = UIStyle::styleWithSliceNames({QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(named.downSlice(), QStringLiteral("x"));
    const auto titled = UIStyle::styleWithSlice(QStringLiteral("a"), QStringLiteral("Title"), QStringLiteral("Tip"));
    EXPECT_EQ(titled->stringValue(), QStringLiteral("Title"));
    EXPECT_EQ(titled->toolTip(), QStringLiteral("Tip"));
}

TEST(UIManager, CropRectangles)
{
    // Nine parts of a 20 × 10 image with left cap 5 and top cap 3.
    const QList<QRectF> nine = UIManager::ninePartRects(20, 10, 5, 3);
    // The parts run row by row from the top left, but y counts up from the bottom. With a height
    // of 10 and a top cap of 3, the first part starts at y 7, the one-pixel centre at 10 - 3 - 1 =
    // 6, and the last part is 20 - 5 - 1 = 14 wide and 6 high.
    ASSERT_EQ(nine.size(), 9);
    EXPECT_EQ(nine[0], QRectF(0, 7, 5, 3));
    EXPECT_EQ(nine[4], QRectF(5, 6, 1, 1));
    EXPECT_EQ(nine[8], QRectF(6, 0, 14, 6));
    // Three parts; a right cap of 0 runs from left + centre to the right edge.
    EXPECT_EQ(UIManager::threePartRects(30, 8, 4, 10, 0)[2], QRectF(14, 0, 16, 8));
    // A right cap of 6 is measured from the right edge: 30 - 6 = 24.
    EXPECT_EQ(UIManager::threePartRects(30, 8, 4, 10, 6)[2], QRectF(24, 0, 6, 8));

    // The crop takes the rectangle counted from the bottom-left corner.
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(0, 0, 5, 3), Qt::red); // top-left corner in Qt's coordinates
    const QList<QImage> pieces = UIManager::cropNinePartImages(image, 5, 3);
    ASSERT_EQ(pieces.size(), 9);
    // The first part's y of 7 from the bottom is row 0 from the top, so the piece must hold the
    // red corner; without the flip it would be white.
    EXPECT_EQ(pieces[0].size(), QSize(5, 3));
    EXPECT_EQ(pieces[0].pixelColor(2, 1), QColor(Qt::red));
    EXPECT_EQ(pieces[8].size(), QSize(14, 6));
    EXPECT_EQ(pieces[8].pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(UIManager::cropThreePartImages(image, 4, 10).size(), 3);
    EXPECT_TRUE(UIManager::cropThreePartImages(QImage(), 1, 1).isEmpty());
    EXPECT_TRUE(UIManager::cropImageFromRect(QImage(), QRectF(0, 0, 1, 1)).isNull());
}

TEST(UIManager, RegistersThemeSheetsAndReloadsOnThemeChange)
{
    const QString resources = TestHome::path() + QStringLiteral("/resources");
    // This is set before the theme is chosen, so the sheet paths lead into the test's own folder.
    qputenv("CASTRAVO_RESOURCES", resources.toUtf8());
    const QString themeFolder = resources + QStringLiteral("/dark.thm");
    SliceSheetFixture::write(themeFolder, QStringLiteral("window"),
                             {{QStringLiteral("window-210_"), {20, 10}, Qt::blue, {4, 0, 4, 0}}});
    SliceSheetFixture::write(themeFolder, QStringLiteral("MainSlice"),
                             {{QStringLiteral("mainform-745"), {8, 8}, Qt::green, {}}});

    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    // The list names 24 sheets whether or not their files exist; the reload below registers just
    // the two that were written. MainSlice comes first although window was written first.
    EXPECT_EQ(UIManager::sheetList().size(), 24);
    EXPECT_EQ(UIManager::sheetFilePath(QStringLiteral("MainSlice")), themeFolder + QStringLiteral("/MainSlice.xml"));
    UIManager::reloadConfigs();
    EXPECT_EQ(
        SlicesManager::defaultManager().configFiles(),
        (QStringList{themeFolder + QStringLiteral("/MainSlice.xml"), themeFolder + QStringLiteral("/window.xml")}));
    EXPECT_FALSE(UIManager::sliceNamedInWindow(QStringLiteral("window-210_")).isNull());
    EXPECT_FALSE(UIManager::sliceNamedInMain(QStringLiteral("mainform-745")).isNull());

    // The light theme has no sheet folder: its change leaves nothing registered.
    UIManager::registerThemeChangeNotifications();
    // A second registration must leave the results below as they are.
    UIManager::registerThemeChangeNotifications();
    int reloadsSeen = 0;
    int owner = 0;
    // The address of owner identifies this observer. The callback holds references to locals, so
    // it has to be removed before the test returns.
    NotificationCenter::defaultCenter().addObserver(&owner, kAppThemeDidChange, [&](const Notification&) {
        // The sheet reloader subscribed first, so it has already run.
        reloadsSeen = SlicesManager::defaultManager().configFiles().size();
    });
    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    EXPECT_TRUE(UIManager::sheetFilePath(QStringLiteral("MainSlice")).isEmpty());
    EXPECT_EQ(reloadsSeen, 0);
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    // The value is read straight after setTheme, so the reload and this observer must both have
    // run within that call.
    EXPECT_EQ(reloadsSeen, 2);
    NotificationCenter::defaultCenter().removeObserver(&owner);
}

} // namespace
