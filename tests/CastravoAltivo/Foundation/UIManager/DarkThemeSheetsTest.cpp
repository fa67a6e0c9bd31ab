/*
 * These tests check the built dark theme against what the controls ask of it: slices found through
 * the registered sheets, stored pixels beside each sheet, and plain images loaded by name. The
 * current theme and the registered sheets are shared by the whole process, so a test that looks up
 * slices first sets the dark theme and then reloads the sheets. The file checks need no reload,
 * because they build paths or load by name. The last test goes further and reads single pixels, to
 * prove which way two arrows point.
 */
#include "Foundation/CocoaControl/Control/ImageScroller.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/DecodedPicture.h"
#include "Groundel/SlicesManager.h"

#include <gtest/gtest.h>

// The built dark theme (CASTRAVO_RESOURCES points at the build's resources): every sheet
// registers and every slice the controls name is in it.
TEST(DarkThemeSheets, EverySheetAndSliceIsBuilt)
{
    // Sheet paths follow the current theme, so the theme is set before the reload; in the other
    // order the reload would register the sheets of whichever theme was current before.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    // A sheet that has no file is left out of the registered files, so the two counts agree only
    // when each listed sheet was built. The test stops here on a difference, since the lookups
    // below would then fail by the dozen.
    ASSERT_EQ(SlicesManager::defaultManager().configFiles().size(), UIManager::sheetList().size());

    // Each entry pairs a sheet name with the slices looked up in it. Odd spellings such as
    // MessageBox_Qustion, ButtonLowGray_Nomal and scroller_knob_hightlight_ are lookup keys, so
    // correcting one here alone asks for a different slice. When a control starts to use another
    // slice, its name belongs in this list under the right sheet.
    const QList<QPair<QString, QStringList>> required{
        {QStringLiteral("MainSlice"),
         {
             QStringLiteral("MessageBox_Qustion"),
             QStringLiteral("Slice-picture-313_"),
             QStringLiteral("Slice-picture-310_"),
             QStringLiteral("Slice-picture-308_"),
             QStringLiteral("id2-288_"),
             QStringLiteral("timeline_position_"),
             QStringLiteral("mainform-745"),
             QStringLiteral("mainform-746"),
             QStringLiteral("mainform-747"),
             QStringLiteral("mainform-748"),
             QStringLiteral("Slice-picture-43_"),
             QStringLiteral("Slice-picture-45_"),
             QStringLiteral("Slice-picture-131_"),
             QStringLiteral("Slice-picture-129_"),
             QStringLiteral("Slice-picture-127_"),
             QStringLiteral("Slice-picture-133_"),
             QStringLiteral("Slice-picture-467_"),
             QStringLiteral("Slice-picture-469_"),
             QStringLiteral("Slice-picture-473_"),
             QStringLiteral("Slice-picture-332_"),
             QStringLiteral("Slice-picture-334_"),
             QStringLiteral("mainform-461"),
             QStringLiteral("mainform-462"),
             QStringLiteral("Slice-picture-1055_"),
             QStringLiteral("Slice-picture-1057_"),
             QStringLiteral("Slice-picture-1063_"),
             QStringLiteral("Slice-picture-1065_"),
             QStringLiteral("mainform-761"),
             QStringLiteral("mainform-763"),
             QStringLiteral("mainform-769"),
             QStringLiteral("mainform-771"),
             QStringLiteral("Slice-picture-27_"),
             QStringLiteral("Slice-picture-29_"),
             QStringLiteral("Guidancemap-125"),
             QStringLiteral("Guidancemap-127"),
             QStringLiteral("Slice-picture-109_"),
             QStringLiteral("Slice-picture-115_"),
             QStringLiteral("Slice-picture-111_"),
             QStringLiteral("Slice-picture-117_"),
             QStringLiteral("Slice-picture-113_"),
             QStringLiteral("CheckBox_Checked_Disabled"),
             QStringLiteral("Radio_Unchecked_Normal"),
             QStringLiteral("Radio_Unchecked_Hover"),
             QStringLiteral("Radio_Checked_Normal"),
             QStringLiteral("Radio_Unchecked_Disabled"),
             QStringLiteral("Radio_Checked_Disabled"),
             QStringLiteral("mainform-287"),
             QStringLiteral("mainform-288"),
             QStringLiteral("mainform-289"),
             QStringLiteral("mainform-290"),
             QStringLiteral("Slice-picture-121_"),
             QStringLiteral("Slice-picture-119_"),
             QStringLiteral("Slice-picture-613_"),
             QStringLiteral("Slice-picture-615_"),
             QStringLiteral("Slice-picture-296_"),
             QStringLiteral("Slice-picture-298_"),
             QStringLiteral("Slice-picture-300_"),
             QStringLiteral("Slice-PullDownArrow02"),
             QStringLiteral("Slice-PullDownArrow03"),
             QStringLiteral("Slice-picture-72_"),
             QStringLiteral("Slice-picture-74_"),
             QStringLiteral("RedArrow_Btn_Normal_"),
             QStringLiteral("IncArrow_Btn_Normal_"),
             QStringLiteral("slice-775_"),
             QStringLiteral("slice-776_"),
             QStringLiteral("slice-777_"),
             QStringLiteral("SearchBtn_normal_"),
             QStringLiteral("SearchBtn_Hover_"),
             QStringLiteral("Slice-picture-565_"),
             QStringLiteral("Slice-picture-567_"),
             QStringLiteral("Slice-picture-551_"),
             QStringLiteral("Slice-picture-553_"),
             QStringLiteral("Slice-picture-554_"),
             QStringLiteral("Slice-picture-555_"),
             QStringLiteral("Slice-picture-556_"),
             QStringLiteral("Slice-picture-557_"),
             QStringLiteral("Slice-picture-558_"),
             QStringLiteral("Slice-picture-559_"),
             QStringLiteral("Slice-picture-560_"),
             QStringLiteral("Slice-picture-561_"),
             QStringLiteral("Slice-picture-562_"),
             QStringLiteral("Slice-picture-563_"),
             QStringLiteral("Slice-picture-1239_"),
             QStringLiteral("Slice-picture-840_"),
             QStringLiteral("Screen-Recorder-152_"),
             QStringLiteral("PullDownBtn_Hover"),
             QStringLiteral("Screen-Recorder-154_"),
         }},
        {QStringLiteral("window"),
         {
             QStringLiteral("ButtonLowGray_Nomal"),
             QStringLiteral("ButtonLowGray_OnDown"),
             QStringLiteral("ButtonLowGray_Disabled"),
             QStringLiteral("window-210_"),
             QStringLiteral("window-211_"),
             QStringLiteral("window-212_"),
             QStringLiteral("window-213_"),
             QStringLiteral("window-214_"),
             QStringLiteral("window-190_"),
             QStringLiteral("window-192_"),
             QStringLiteral("window-194_"),
             QStringLiteral("window-186_"),
             QStringLiteral("window-188_"),
             QStringLiteral("window-372_"),
             QStringLiteral("window-370_"),
             QStringLiteral("window-352_"),
             QStringLiteral("v_background_"),
             QStringLiteral("h_background_"),
             QStringLiteral("scroller_knob_"),
             QStringLiteral("scroller_knob_hightlight_"),
         }},
        {QStringLiteral("illustration"),
         {
             QStringLiteral("illustration-36_"),
             QStringLiteral("illustration-38_"),
         }},
        {QStringLiteral("DeviceSlice"),
         {
             QStringLiteral("device-186_"),
             QStringLiteral("device-186184_"),
             QStringLiteral("device-186185_"),
             QStringLiteral("device-186189_"),
             QStringLiteral("device-186190_"),
             QStringLiteral("device-186191_"),
         }},
        {QStringLiteral("ToolboxSlice"),
         {
             QStringLiteral("toolbox-160_"),
         }},
    };
    // A missing slice does not end the loop: one run reports each of them, with its sheet and
    // name.
    for (const auto& [sheet, slices] : required) {
        for (const QString& slice : slices) {
            EXPECT_FALSE(UIManager::sliceNamed(slice, sheet).isNull()) << qPrintable(sheet) << " " << qPrintable(slice);
        }
    }
    // Sizes the controls rely on.
    EXPECT_EQ(UIManager::sliceNamed(QStringLiteral("illustration-38_"), QStringLiteral("illustration")).size(),
              QSize(126, 70));
    // Only the width is fixed here; the height may change without failing the test.
    EXPECT_EQ(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-313_")).width(), 12);
    // The pair must match each other, not a fixed size, so both can be redrawn together. Two null
    // images would also compare equal, but the list above has already checked that both slices
    // exist.
    EXPECT_EQ(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-565_")).size(),
              UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-567_")).size());
}

// Every sheet is built with its decoded pixels beside it, read as the PNG decodes.
TEST(DarkThemeSheets, EverySheetHasItsDecodedPixels)
{
    // This test needs the theme for the sheet paths but no reload, because it reads the files
    // directly and does not look up slices.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    for (const QString& sheet : UIManager::sheetList()) {
        // The sheet path ends in ".xml", so dropping four characters and adding ".png" names the
        // picture next to it: MainSlice.xml gives MainSlice.png.
        const QString picture = UIManager::sheetFilePath(sheet).chopped(4) + QStringLiteral(".png");
        const QImage stored = DecodedPicture::read(picture);
        ASSERT_FALSE(stored.isNull()) << qPrintable(picture);
        // QImage equality covers the size and the pixel format as well as the pixel values, so
        // pixels stored in a format other than the one the PNG decodes to fail even if they look
        // the same. A PNG that does not load gives a null image, which differs from the stored one
        // too.
        EXPECT_EQ(stored, QImage(picture)) << qPrintable(picture);
    }
}

// The plain images of the catalogue, built beside the sheets where createImageWithName finds them.
TEST(DarkThemeSheets, ScrollerImagesAreBuilt)
{
    // Both orientations are crossed with each image kind. The check at the end measures across the
    // scroller, which is the width of a vertical one and the height of a horizontal one; the
    // length is left open.
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        // ImageCount serves as the end of the loop and the index is cast to the enum, so the kinds
        // must run from 0 without gaps and ImageCount must stay last. A kind added before it is
        // then covered with no change here.
        for (int i = 0; i < ImageScroller::ImageCount; ++i) {
            const QString name = ImageScroller::resourceName(ImageScroller::Image(i), orientation);
            const QImage image = createImageWithName(name);
            // Stopping at a null image keeps a missing file from being reported as one with a
            // thickness of 0.
            ASSERT_FALSE(image.isNull()) << qPrintable(name);
            // Sized for the style's 14-point scroller.
            EXPECT_EQ(orientation == Qt::Vertical ? image.width() : image.height(), 14) << qPrintable(name);
        }
    }
}

// The plain resource images the pop views and pop-up cells load by name.
TEST(DarkThemeSheets, PlainImagesAreBuilt)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    // These are names without their extension; ".png" is added at the lookup, so an entry that
    // already carries it would not be found.
    for (const char* name : {"findlist_t", "findlist_m", "findlist_b", "select_l", "select_m", "select_r",
                             "Big_PopUpLeft", "Big_PopUpMiddle", "Big_PopUpRight", "rotation", "refresh",
                             "RecordCountBg", "RecordCountBgs", "RecordCountBgDisable", "menu_over"}) {
        EXPECT_FALSE(createImageWithName(QLatin1String(name) + QStringLiteral(".png")).isNull()) << name;
    }
    // The split button's face and the pull-down's arrow share one slice: as tall as a pull-down.
    EXPECT_EQ(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-296_")).size(), QSize(33, 24));
    EXPECT_EQ(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-298_")).size(), QSize(33, 24));
}

TEST(DarkThemeSheets, TheIncreaseArrowPointsUpAndTheDecreaseArrowDown)
{
    // A triangle pointing up is widest in its lowest drawn row, one pointing down in its highest.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    // Tells whether the widest drawn row is also the lowest one. Rows 4, 5 and 6 with 1, 3 and 5
    // drawn pixels give widestRow 6 and last 6, so true; with 5, 3 and 1 pixels widestRow is 4 and
    // the result is false.
    const auto pointsUp = [](const QString& slice) {
        const QImage image = UIManager::sliceNamedInMain(slice).convertToFormat(QImage::Format_ARGB32);
        int widest = 0;
        int widestRow = -1;
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            int drawn = 0;
            for (int x = 0; x < image.width(); ++x) {
                // Only pixels more than about half opaque count, so the faint smoothed edge of the
                // shape neither widens a row nor adds one.
                drawn += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
            // Empty rows around the shape are passed over: first keeps the first drawn row, while
            // last moves on with each further one.
            if (drawn > 0) {
                first = first < 0 ? y : first;
                last = y;
            }
            // The comparison is strict, so the upper of two equally wide rows is kept. Rows of 1,
            // 3, 5 and 5 pixels would therefore not count as pointing up: the base has to be one
            // row wider than all above it.
            if (drawn > widest) {
                widest = drawn;
                widestRow = y;
            }
        }
        // A missing slice has no rows and leaves first, last and widestRow at -1, so the return
        // below would be true. This check is what makes such a slice fail, as it does a shape of a
        // single row.
        EXPECT_LT(first, last) << qPrintable(slice) << " draws a shape of several rows";
        return widestRow == last;
    };
    EXPECT_TRUE(pointsUp(QStringLiteral("IncArrow_Btn_Normal_")));
    // False means that the widest row lies above the lowest drawn one, which for a plain triangle
    // is one pointing down.
    EXPECT_FALSE(pointsUp(QStringLiteral("RedArrow_Btn_Normal_")));
}
