/*
 * Checks which image a check button shows for each mix of style, enabled flag, mouse flags and
 * state, and how clicks and keys change that state. A fixture registers a sheet in which every
 * slice has its own colour, and nameOf() turns an image back into its slice name, so expectations
 * can be written as names. The table case sets the cell's mouse flags directly; the others send
 * events to a button in a window or work on the button without its cell.
 */
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SlicesManager.h"

#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A name's position decides its colour in SetUp, and the last test fetches entry 3 by index, so
// new names belong at the end.
const QStringList kImageNames{
    QStringLiteral("Slice-picture-109_"),     QStringLiteral("Slice-picture-115_"),
    QStringLiteral("Slice-picture-111_"),     QStringLiteral("Slice-picture-117_"),
    QStringLiteral("Slice-picture-113_"),     QStringLiteral("CheckBox_Checked_Disabled"),
    QStringLiteral("Radio_Unchecked_Normal"), QStringLiteral("Radio_Unchecked_Hover"),
    QStringLiteral("Radio_Checked_Normal"),   QStringLiteral("Radio_Unchecked_Disabled"),
    QStringLiteral("Radio_Checked_Disabled"), QStringLiteral("mainform-287"),
    QStringLiteral("mainform-288"),           QStringLiteral("mainform-289"),
    QStringLiteral("mainform-290"),
};

// "MainSlice" with one solid colour per slice name, so an image tells which slice it is.
class CheckButtonSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        QList<SliceSheetFixture::Slice> slices;
        for (int i = 0; i < kImageNames.size(); ++i) {
            // Each index gives a different colour. The last one, 14, gives red 10 + 210 = 220,
            // green 60 and blue 100. Red would pass 255 at index 17, which limits the list to 17
            // names with this formula.
            const QColor colour(10 + i * 15, 200 - i * 10, 30 + i * 5);
            slices.append({kImageNames[i], {14, 14}, colour, {}, colour});
        }
        SlicesManager::defaultManager().addConfigFile(SliceSheetFixture::write(
            TestHome::path() + QStringLiteral("/checksheet"), QStringLiteral("MainSlice"), slices));
    }
    void TearDown() override { UIManager::reloadConfigs(); }

    // Looks an image up by comparing its pixels with each slice of the sheet, which works only
    // because no two slices share a colour. An image that matches none becomes "?", so a failed
    // check still prints something readable.
    static QString nameOf(const QImage& image)
    {
        // Tested first because two null images compare equal, so a null image could otherwise be
        // taken for a slice that failed to load.
        if (image.isNull()) {
            return QStringLiteral("none");
        }
        for (const QString& name : kImageNames) {
            if (UIManager::sliceNamedInMain(name) == image) {
                return name;
            }
        }
        return QStringLiteral("?");
    }
};

TEST_F(CheckButtonSheet, CurrentImageOverStyleEnabledMouseAndState)
{
    // The rows show the order of precedence: disabled beats hover, and hover beats pressed. States
    // are 0 for off, 1 for on and -1 for mixed; the other values tried here, 2, 3 and -2, have no
    // image.
    const struct {
        int style;
        bool enabled, over, down;
        int state;
        const char* image;
    } rows[] = {
        // Check box (the defaults).
        {0, true, false, false, 0, "Slice-picture-109_"},
        {0, true, false, false, 1, "Slice-picture-113_"},
        {0, true, false, false, -1, "mainform-287"},
        {0, true, false, false, 2, "none"},
        {0, true, true, false, 0, "Slice-picture-115_"},
        {0, true, true, false, 1, "Slice-picture-113_"},
        {0, true, true, false, -1, "mainform-288"},
        {0, true, false, true, 0, "Slice-picture-111_"},
        {0, true, false, true, 1, "Slice-picture-111_"},
        {0, true, false, true, -1, "mainform-289"},
        {0, true, true, true, 0, "Slice-picture-115_"},   // hover wins over pressed
        {0, false, true, false, 0, "Slice-picture-117_"}, // disabled wins over hover
        {0, false, false, false, 1, "CheckBox_Checked_Disabled"},
        {0, false, false, false, -1, "mainform-290"},
        {0, false, false, false, 3, "none"},
        // Radio: the pressed image shows the state the click leads to; mixed images stay.
        {1, true, false, false, 0, "Radio_Unchecked_Normal"},
        {1, true, false, false, 1, "Radio_Checked_Normal"},
        {1, true, true, false, 0, "Radio_Unchecked_Hover"},
        {1, true, true, false, 1, "Radio_Checked_Normal"},
        {1, true, false, true, 0, "Radio_Checked_Normal"},
        {1, true, false, true, 1, "Radio_Unchecked_Normal"},
        {1, true, false, true, -1, "mainform-289"},
        {1, false, false, false, 0, "Radio_Unchecked_Disabled"},
        {1, false, false, false, 1, "Radio_Checked_Disabled"},
        {1, true, false, false, -2, "none"},
        // Style 2 changes nothing: the check-box images stay.
        {2, true, false, false, 0, "Slice-picture-109_"},
        {2, true, false, true, 1, "Slice-picture-111_"},
        {2, false, false, false, 1, "CheckBox_Checked_Disabled"},
    };
    for (const auto& row : rows) {
        // A new button for each row keeps flags and style from carrying over into the next one.
        MGCheckButton button;
        button.setCheckBoxStyle(row.style);
        button.setEnabled(row.enabled);
        button.setState(row.state);
        // The flags are set on the cell itself, so combinations can be tried without moving a
        // pointer.
        button.cell()->setMouseOver(row.over);
        button.cell()->setMouseDown(row.down);
        EXPECT_EQ(nameOf(button.cell()->currentImage()), QLatin1String(row.image))
            << row.style << row.enabled << row.over << row.down << " state " << row.state;
    }
}

TEST_F(CheckButtonSheet, ClicksToggleAndThePressedRadioShowsWhereItLeads)
{
    QWidget window;
    auto* button = new MGCheckButton(&window);
    button->setCheckBoxStyle(MGCheckBoxStyleRadio);
    button->setTitle(QStringLiteral("Left eye"));
    button->setGeometry(10, 10, 120, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(7, 10));
    // While the button is held down the image already shows the state to come, but the state
    // itself changes only on release.
    EXPECT_EQ(nameOf(button->cell()->currentImage()), QStringLiteral("Radio_Checked_Normal"));
    EXPECT_EQ(button->state(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(7, 10));
    EXPECT_EQ(button->state(), 1);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button->cell()->mouseDown());

    // Mixed goes to on, on goes to off.
    button->setState(MGCheckButtonStateMixed);
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, 10));
    EXPECT_EQ(button->state(), 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, 10));
    EXPECT_EQ(button->state(), 0);
    // A key press toggles too.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(button->state(), 1);
    // Four clicks so far: the press with its release, the two clicks after the mixed state, and
    // the Space key. Setting the state from code sends none.
    EXPECT_EQ(clicked.count(), 4);

    // A release outside the button changes nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(7, 10));
    // x = 300 is well past the button's width of 120, so the release cancels the press and both
    // state and count stay.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(button->state(), 1);
    EXPECT_EQ(clicked.count(), 4);
}

TEST_F(CheckButtonSheet, TitleColourAndThePlainCell)
{
    MGCheckButton button;
    button.setTextColor(ThemeColor::color_B1B1B1());
    EXPECT_EQ(button.textColor(), ThemeColor::color_B1B1B1());
    button.setBgColor(ThemeColor::plainColor(Qt::red));
    EXPECT_EQ(button.bgColor().color(), QColor(Qt::red));
    button.setState(MGCheckButtonStateOn);

    button.setCell(nullptr);
    // Without a cell the colour has nowhere to be kept, so the call has no effect and the getter
    // answers a null colour.
    button.setTextColor(ThemeColor::plainColor(Qt::white));
    EXPECT_TRUE(button.textColor().isNull());
    EXPECT_TRUE(button.normalImageOnState().isNull());
    EXPECT_EQ(button.state(), 1); // the state survives the change of cell
    button.resize(80, 20);
    // Grabbing runs the paint code, which has to cope with the missing cell.
    EXPECT_FALSE(button.grab().isNull()); // the platform's box draws
}

TEST_F(CheckButtonSheet, DisabledButtonUnderTheMouseShowsTheDisabledImage)
{
    QWidget window;
    auto* button = new MGCheckButton(&window);
    button->setGeometry(0, 0, 40, 20);
    button->setEnabled(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The event is built by hand and delivered at once by sendEvent(), so the test does not depend
    // on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    // A disabled button ignores the pointer entering it, so the hover flag stays off and the
    // disabled image is chosen.
    EXPECT_FALSE(button->cell()->mouseOver());
    EXPECT_EQ(nameOf(button->cell()->currentImage()), QStringLiteral("Slice-picture-117_"));
    // The image of 14 is centred in the height of 20 and starts at 3, so row 10 of the button is
    // row 7 of the slice.
    EXPECT_EQ(button->grab().toImage().pixelColor(7, 10), UIManager::sliceNamedInMain(kImageNames[3]).pixelColor(7, 7));
}

} // namespace
