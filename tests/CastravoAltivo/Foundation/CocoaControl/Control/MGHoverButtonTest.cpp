/*
 * Checks hover buttons at three levels: a cell on its own, whose flags pick a slice name, an icon
 * and a title colour; a button given numbered presets, read back as names; and a button in a shown
 * window, driven by mouse events and judged by its pixels. The window tests share a fixture that
 * registers a small slice sheet before the button names its slices, so a rendered colour tells
 * which slice was painted. Expected names, sizes and positions are literals, so a change to a
 * preset or to the order of states has to be made here as well.
 */
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButtonCellEx.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SlicesManager.h"

#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each state a one-letter slice name and its own colour, so a failing row shows at once
// which state was picked. With withOptional false only the normal name and colour are stored, and
// the fallback rows depend on that.
MGHoverButtonCell styledCell(bool withOptional)
{
    MGHoverButtonCell cell;
    cell.setNormalSliceName(QStringLiteral("n"));
    cell.setNormalColor(ThemeColor::plainColor(Qt::white));
    if (withOptional) {
        cell.setHoverSliceName(QStringLiteral("h"));
        cell.setDownSliceName(QStringLiteral("d"));
        cell.setDisableSliceName(QStringLiteral("x"));
        cell.setOverTextColor(ThemeColor::plainColor(Qt::blue));
        cell.setDownTextColor(ThemeColor::plainColor(Qt::red));
        cell.setDisableColor(ThemeColor::plainColor(Qt::gray));
    }
    return cell;
}

TEST(MGHoverButtonCell, StateGivesSliceAndTitleColour)
{
    // Disabled outranks the other flags: with over and down both set, enabled true gives "h" and
    // blue, enabled false gives "x" and gray. The empty names in the last rows match a null as
    // well as an empty QString.
    const struct {
        bool optional, enabled, over, down;
        const char* slice;
        Qt::GlobalColor colour;
    } rows[] = {
        {true, true, false, false, "n", Qt::white},
        {true, true, true, false, "h", Qt::blue},
        {true, true, false, true, "d", Qt::red},
        {true, true, true, true, "h", Qt::blue}, // hover wins over pressed
        {true, false, true, true, "x", Qt::gray},
        // Without the optional names and colours: disabled falls back to normal, hover and
        // pressed have no slice, every colour is the normal one.
        {false, false, false, false, "n", Qt::white},
        {false, true, true, false, "", Qt::white},
        {false, true, false, true, "", Qt::white},
    };
    for (const auto& row : rows) {
        MGHoverButtonCell cell = styledCell(row.optional);
        cell.setEnabled(row.enabled);
        cell.setMouseOver(row.over);
        cell.setMouseDown(row.down);
        // This call returns the name and also sets the title colour, so it has to run before
        // titleColor() is read on the next check. The streamed flags name the failing row, and the
        // loop goes on to the others.
        EXPECT_EQ(cell.currentSliceNameWithSetTextColor(), QLatin1String(row.slice))
            << row.optional << row.enabled << row.over << row.down;
        EXPECT_EQ(cell.titleColor().color(), QColor(row.colour)) << row.optional << row.enabled << row.over << row.down;
    }

    // With no normal colour stored the title keeps the colour it last had.
    MGHoverButtonCell bare;
    bare.changeTextColor(ThemeColor::plainColor(Qt::green));
    bare.currentSliceNameWithSetTextColor();
    EXPECT_EQ(bare.titleColor().color(), QColor(Qt::green));
    // Black is what the getter answers when no normal colour is stored. It is not applied to the
    // title, which stayed green above.
    EXPECT_EQ(bare.normalColor().color(), QColor(Qt::black));
    bare.setIconPadding(-4);
    EXPECT_EQ(bare.iconPadding(), 0);
}

TEST(MGHoverButtonCell, IconOfTheState)
{
    // The flags build up and are not reset: over, then over and down, then disabled as well. On
    // this cell pressed beats hover for the icon, the reverse of the order for slices in the state
    // table.
    MGHoverButtonCellEx cell;
    cell.setIconSliceName(QStringLiteral("i"));
    cell.setHoverIconSliceName(QStringLiteral("ih"));
    cell.setDownIconSliceName(QStringLiteral("id"));
    cell.setMouseOver(true);
    EXPECT_EQ(cell.curIconImageName(), QStringLiteral("ih"));
    cell.setMouseDown(true);
    EXPECT_EQ(cell.curIconImageName(), QStringLiteral("id"));
    cell.setEnabled(false);
    // Over and down are still set here, yet a disabled cell with no icon of its own goes back to
    // the normal icon, not to the hover or down one.
    EXPECT_EQ(cell.curIconImageName(), QStringLiteral("i"));
    cell.setDisabledIconSliceName(QStringLiteral("ix"));
    EXPECT_EQ(cell.curIconImageName(), QStringLiteral("ix"));
}

TEST(MGHoverButton, DisplayPresets)
{
    // The slices are joined in the order normal, hover, down, disabled. Presets 1 to 5 use one
    // slice for both hover and down; preset 6 has four different ones.
    const struct {
        int type;
        const char* slices;
        const char* colourName;
        int fontSize;
    } presets[] = {
        {1, "ButtonLowGray_Nomal,ButtonLowGray_OnDown,ButtonLowGray_OnDown,ButtonLowGray_Disabled",
         "hBStrokeNormalTextColor", 11},
        {2, "window-212_,window-213_,window-213_,window-214_", "hBFillNormalTextColor", 13},
        {3, "window-210_,window-211_,window-211_,window-214_", "commonNormalTextColor", 13},
        {4, "window-190_,window-192_,window-192_,window-194_", "hBFillNormalTextColor", 13},
        {5, "window-186_,window-188_,window-188_,window-194_", "commonNormalTextColor", 13},
        {6, "window-210_,window-211_,window-212_,window-213_", "hBStrokeNormalTextColor", 13},
    };
    for (const auto& preset : presets) {
        // A new button for each preset keeps values of the previous one from hiding a name that
        // the preset failed to set.
        MGHoverButton button;
        button.setButtonDisplayType(preset.type);
        const QStringList names{button.normalSliceName(), button.hoverSliceName(), button.downSliceName(),
                                button.disableSliceName()};
        EXPECT_EQ(names.join(QLatin1Char(',')), QLatin1String(preset.slices)) << preset.type;
        EXPECT_EQ(button.drawMode(), 1);
        EXPECT_EQ(button.imageName(), QStringLiteral("window"));
        // Comparing the selector name instead of the colour keeps this check independent of the
        // theme in use.
        EXPECT_EQ(button.cell()->normalColor().themeColorSelector(), QLatin1String(preset.colourName));
        EXPECT_EQ(button.font().pixelSize(), preset.fontSize) << preset.type;
    }
    // Presets 3 and 5 have black titles: their colours are in no palette.
    MGHoverButton dialog;
    dialog.setButtonDisplayType(3);
    dialog.setText(QStringLiteral("OK"));
    EXPECT_EQ(dialog.textColor(), QColor(Qt::black));
    // Selectors are compared letter by letter, so this spelling has to stay the same as the one
    // the preset uses.
    EXPECT_EQ(dialog.cell()->disableColor().themeColorSelector(), QStringLiteral("commeonDisableTextColor"));

    // An unknown preset changes only draw mode, sheet and the four colours.
    for (int type : {0, 7}) {
        // 0 and 7 lie just outside the known presets 1 to 6. The draw mode is first set to 2, so
        // that reading 1 afterwards proves the preset wrote it.
        MGHoverButton button;
        button.setNormalSliceName(QStringLiteral("keep"));
        button.setDrawMode(2);
        const QFont before = button.font();
        button.setButtonDisplayType(type);
        EXPECT_EQ(button.normalSliceName(), QStringLiteral("keep"));
        EXPECT_EQ(button.drawMode(), 1);
        EXPECT_EQ(button.imageName(), QStringLiteral("window"));
        EXPECT_EQ(button.cell()->overTextColor().themeColorSelector(), QStringLiteral("hBStrokeOverTextColor"));
        EXPECT_EQ(button.font(), before);
    }
}

// Shows a 100 by 30 button in a window. Normal and hover share the blue slice and pressed is dark
// green, so the centre pixel tells pressed from not pressed, wherever the pointer happens to be.
class HoverButtonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each slice is given one flat colour, so stretching it from 20 by 10 to the button's size
        // leaves the centre pixel unchanged. There is no TearDown, so nothing here takes the sheet
        // out of the manager again.
        SlicesManager::defaultManager().addConfigFile(
            SliceSheetFixture::write(TestHome::path() + QStringLiteral("/sheets"), QStringLiteral("window"),
                                     {{QStringLiteral("normal"), {20, 10}, Qt::blue, {4, 0, 4, 0}},
                                      {QStringLiteral("pressed"), {20, 10}, Qt::darkGreen, {4, 0, 4, 0}}}));
        window.resize(200, 100);
        button = new MGHoverButton(&window);
        button->setGeometry(10, 10, 100, 30);
        button->setImageName(QStringLiteral("window"));
        button->setNormalSliceName(QStringLiteral("normal"));
        button->setHoverSliceName(QStringLiteral("normal"));
        button->setDownSliceName(QStringLiteral("pressed"));
        window.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test reads pixels or
        // sends clicks to a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // grab() paints at the moment of the call, so a state change can be checked without waiting
    // for a paint event. Pixel positions equal button coordinates at a device pixel ratio of 1.
    QImage render() const { return button->grab().toImage(); }

    QWidget window;
    // Owned by window as its child, so the fixture does not delete it. Deleting it earlier is
    // allowed, because a QObject takes itself out of its parent's children.
    MGHoverButton* button = nullptr;
};

TEST_F(HoverButtonWindow, ClickSendsActionAndStayPressedTypeKeepsItsLock)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button->cell()->mouseDown());

    button->setButtonType(MGHoverButtonTypeStayPressed);
    // Same click as before, but with this type the release leaves the cell down and sets the lock,
    // while clicked is still sent once per click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(button->lockButtonState());
    EXPECT_TRUE(button->cell()->mouseDown());
    // Leaving and coming back does not change a locked button.
    QEvent leave(QEvent::Leave);
    // sendEvent delivers the event before it returns, so the flag can be checked on the next line.
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(button->cell()->mouseDown());
    EXPECT_EQ(render().pixelColor(50, 15), QColor(Qt::darkGreen));

    // Releasing the lock also clears the down flag; without that the next render would still be
    // dark green.
    button->setLockButtonState(false);
    EXPECT_FALSE(button->cell()->mouseDown());
    EXPECT_EQ(render().pixelColor(50, 15), QColor(Qt::blue));
}

TEST_F(HoverButtonWindow, DisabledButtonDrawsNormalSliceAtHalfOpacity)
{
    // The fixture names no disable slice, so the normal one is used, as in the cell's fallback
    // rows.
    button->setEnabled(false);
    const QColor centre = render().pixelColor(50, 15);
    // Half of the blue slice over the window background.
    EXPECT_NEAR(centre.blue(), (255 + window.palette().color(QPalette::Window).blue()) / 2, 3);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(HoverButtonWindow, RedDotSitsTwelveFromTheRightFiveFromTheTop)
{
    button->setDrawRedOval(true);
    const QImage image = render();
    const QColor dot = ThemeColor::color_F9745F().color();
    // The left edge is 100 - 12 = 88 and the centre 88 + 3 = 91; down, 5 + 3 = 8. The circle ends
    // at x 95 and starts at y 5, so the two points below lie outside it.
    EXPECT_EQ(image.pixelColor(91, 8), dot); // centre of the 7 × 7 circle at (88, 5)
    EXPECT_NE(image.pixelColor(91, 3), dot); // above it
    EXPECT_NE(image.pixelColor(97, 8), dot); // right of it
}

TEST_F(HoverButtonWindow, StylingThroughUIManager)
{
    UIManager::setupHoverButtonThemeInWindow(button, QStringLiteral("window-372_,window-370_,window-370_,window-372_"));
    EXPECT_EQ(button->normalSliceName(), QStringLiteral("window-372_"));
    EXPECT_EQ(button->hoverSliceName(), QStringLiteral("window-370_"));
    EXPECT_EQ(button->imageName(), QStringLiteral("window"));
    EXPECT_EQ(button->drawMode(), 0);
    EXPECT_EQ(button->toolTip(), QString());

    auto style = UIStyle::styleWithSlice(QStringLiteral("a,b"), QStringLiteral("Go"), QStringLiteral("Tip"));
    style->setTextColor(ThemeColor::commonTextColor());
    UIManager::setupHoverButtonThemeInMain(button, style);
    EXPECT_EQ(button->imageName(), QStringLiteral("MainSlice"));
    EXPECT_EQ(button->text(), QStringLiteral("Go"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Tip"));
    EXPECT_EQ(button->cell()->normalColor(), ThemeColor::commonTextColor());
    // An empty style is accepted and leaves the button as it was, so the text from the previous
    // style is still there.
    UIManager::setupHoverButtonThemeInMain(button, std::optional<UIStyle>());
    EXPECT_EQ(button->text(), QStringLiteral("Go"));
}

TEST(MGHoverButtonDisable, OnlyTheExtendedCellKeepsADisabledIcon)
{
    MGHoverButton plain;
    plain.setDisabledIconSliceName(QStringLiteral("x"));
    // The setter can be called on a button with the plain cell, but the name is not kept and the
    // getter answers a null string.
    EXPECT_TRUE(plain.disabledIconSliceName().isNull());
    MGHoverButton extended(std::make_unique<MGHoverButtonCellEx>());
    extended.setDisabledIconSliceName(QStringLiteral("x"));
    EXPECT_EQ(extended.disabledIconSliceName(), QStringLiteral("x"));
}

} // namespace

namespace {

TEST_F(HoverButtonWindow, OnlyTheLeftButtonClicksAndLocks)
{
    // The stay-pressed type is needed here: with the default type a missing lock would prove
    // nothing about the right button.
    button->setButtonType(MGHoverButtonTypeStayPressed);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(50, 15));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button->lockButtonState());
    EXPECT_FALSE(button->cell()->mouseDown());
}

TEST_F(HoverButtonWindow, ClickHandlerMayDeleteTheButton)
{
    QPointer<MGHoverButton> watched(button);
    // The button is deleted while its own release handling is still on the call stack. Whatever
    // runs after clicked is sent must therefore not touch the button unless it first checks that
    // it still exists. The QPointer turns null on destruction, which proves that the handler ran.
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { delete button; });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_TRUE(watched.isNull());
}

} // namespace
