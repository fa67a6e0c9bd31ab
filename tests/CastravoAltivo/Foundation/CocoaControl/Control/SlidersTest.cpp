/*
 * Tests the slider bar's conversion between time and x, its three-part drawing pieces and what it
 * reports to its delegate, then the knob and ticks of a slider drawn through a cell. A click moves
 * the drawn point and tells the delegate the matching time, but leaves pos to the bar's user. The
 * window fixture shows a 228 wide bar of length 1000, so one pixel equals 5 units in the mouse
 * tests.
 */
#include "Foundation/CocoaControl/Cell/QVCustomSliderCell.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/CustomSliderBar.h"
#include "Foundation/CocoaControl/Control/CustomSliderBarDelegate.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Turns the delegate's calls into text in order of arrival, so a test can compare a whole gesture,
// order and count included, in one check.
class Recorder : public CustomSliderBarDelegate {
public:
    void CustomSliderBarChangePosValue(CustomSliderBar*, int64_t pos) override
    {
        log << QStringLiteral("pos %1").arg(pos);
    }
    void CustomSliderBarDragStateChanged(CustomSliderBar*, bool dragging, int64_t pos) override
    {
        log << QStringLiteral("%1 %2").arg(dragging ? QStringLiteral("start") : QStringLiteral("end")).arg(pos);
    }
    QStringList log;
};

TEST(CustomSliderBar, ConversionsAndTheirGuards)
{
    CustomSliderBar bar;
    bar.resize(228, 20); // 200 between the margins
    bar.setLength(1000);
    EXPECT_EQ(bar.pointXFromTime(0), 14.0f);
    EXPECT_EQ(bar.pointXFromTime(500), 114.0f);
    EXPECT_EQ(bar.pointXFromTime(1000), 214.0f);
    EXPECT_EQ(bar.timeFromPointX(114), 500);
    // (114.9 - 14) / 200 * 1000 = 504.5 loses its fraction, and 13.5 gives -2.5, which becomes -2.
    EXPECT_EQ(bar.timeFromPointX(114.9f), 504); // truncated
    EXPECT_EQ(bar.timeFromPointX(13.5f), -2);   // toward zero; presses clamp it
    EXPECT_EQ(bar.getSliderBarRect(), QRectF(14, 8.5, 200, 3));

    bar.setLength(0);
    EXPECT_EQ(bar.pointXFromTime(10), 14.0f);
    EXPECT_EQ(bar.timeFromPointX(100), 0);
    bar.setLength(-5);
    EXPECT_EQ(bar.pointXFromTime(10), 14.0f);
    bar.setLength(1000);
    // Two margins of 14 use up all 28 pixels, so at these widths no room is left to convert and
    // the time is 0.
    for (int width : {28, 20, 0}) {
        bar.resize(width, 20);
        EXPECT_EQ(bar.timeFromPointX(100), 0) << width;
    }
}

TEST(CustomSliderBar, PositionIsHeldToTheLength)
{
    CustomSliderBar bar;
    bar.resize(228, 20);
    bar.setLength(1000);
    bar.setPos(1500);
    EXPECT_EQ(bar.pos(), 1000);
    bar.setPos(250);
    EXPECT_EQ(bar.currentPointX(), 64.0f);
    // Shortening the length pulls pos from 250 down to 100, now the right end at 214. The length
    // therefore has to be set before a larger pos.
    bar.setLength(100);
    EXPECT_EQ(bar.pos(), 100);
    EXPECT_EQ(bar.currentPointX(), 214.0f);
}

TEST(CustomSliderBar, ThreePartPiecesAtZeroWidthLeaveAOnePointSliver)
{
    // The middle reaches half a point over each neighbour: it starts at 14 - 0.5 = 13.5 and is 0 +
    // 1 = 1 wide. At 200 wide with caps of 4 it starts at 17.5 and is 200 - 8 + 1 = 193 wide.
    const auto pieces = CustomSliderBar::threePartPieces({12, 3}, QRectF(14, 8.5, 0, 3));
    EXPECT_EQ(pieces[0].second.width(), 0);
    EXPECT_EQ(pieces[1].second, QRectF(13.5, 8.5, 1, 3));
    EXPECT_EQ(pieces[2].second.width(), 0);
    const auto wide = CustomSliderBar::threePartPieces({12, 3}, QRectF(14, 8.5, 200, 3));
    EXPECT_EQ(wide[0], (QPair<QRectF, QRectF>(QRectF(0, 0, 4, 3), QRectF(14, 8.5, 4, 3))));
    EXPECT_EQ(wide[1].second, QRectF(17.5, 8.5, 193, 3));
    EXPECT_EQ(wide[2], (QPair<QRectF, QRectF>(QRectF(8, 0, 4, 3), QRectF(210, 8.5, 4, 3))));
    // A narrow image: caps of a third of it.
    EXPECT_EQ(CustomSliderBar::threePartPieces({9, 3}, QRectF(0, 0, 50, 3))[0].first, QRectF(0, 0, 3, 3));
}

class SliderBarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = new CustomSliderBar(&window);
        bar->setGeometry(0, 0, 228, 20);
        bar->setLength(1000);
        bar->setDelegate(&recorder);
        window.resize(300, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    CustomSliderBar* bar = nullptr;
    Recorder recorder;
};

TEST_F(SliderBarWindow, ClickReportsOnePositionAndNoDrag)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(114, 10));
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("pos 500")});
    EXPECT_FALSE(bar->isDragged());
    EXPECT_EQ(bar->pos(), 0); // the bar does not move itself; its user sets pos
}

TEST_F(SliderBarWindow, DragReportsStartEachMoveAndEnd)
{
    // x 64 is (64 - 14) * 5 = 250. Nothing is reported until the first move, which sends the start
    // with the pressed position and then its own position, so a click logs no drag.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(64, 10));
    QTest::mouseMove(bar, QPoint(114, 10));
    EXPECT_TRUE(bar->isDragged());
    QTest::mouseMove(bar, QPoint(164, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(164, 10));
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("start 250"), QStringLiteral("pos 500"),
                                         QStringLiteral("pos 750"), QStringLiteral("end 750")}));
    EXPECT_FALSE(bar->isDragged());
    // Moves without a press report nothing.
    QTest::mouseMove(bar, QPoint(100, 10));
    EXPECT_EQ(recorder.log.size(), 4);
}

TEST_F(SliderBarWindow, PressesBeyondTheEndsAreClamped)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, 10));
    // The drawn point follows the clamped press though pos() is still 0, as the delegate here sets
    // nothing.
    EXPECT_EQ(bar->currentPointX(), 14.0f);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(226, 10));
    EXPECT_EQ(bar->currentPointX(), 214.0f);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(114, 10));
    QTest::mouseMove(bar, QPoint(400, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(recorder.log,
              (QStringList{QStringLiteral("pos 0"), QStringLiteral("pos 1000"), QStringLiteral("start 500"),
                           QStringLiteral("pos 1000"), QStringLiteral("end 1000")}));

    // Disabled: presses do nothing.
    bar->setEnabled(false);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(114, 10));
    EXPECT_EQ(recorder.log.size(), 5);
}

TEST(CustomSlider, PressSwitchesTheKnobImageAndDisabledFadesIt)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    QWidget window;
    auto* cell = new QVCustomSliderCell;
    // The slider takes ownership of the cell; the raw pointer is kept only to read the pressed
    // state and is valid while the slider lives.
    auto* slider = new CustomSlider(std::unique_ptr<SliderCell>(cell), Qt::Horizontal, &window);
    slider->setRange(0, 100);
    slider->setGeometry(0, 0, 200, 15);
    window.resize(220, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const SliderGeometry g = slider->sliderGeometry();
    const QPoint knobCentre = g.knob.center().toPoint();
    QTest::mousePress(slider, Qt::LeftButton, {}, knobCentre);
    EXPECT_TRUE(cell->isPressed());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, knobCentre);
    EXPECT_FALSE(cell->isPressed());

    // Grabbed after the release, so both images show an unpressed knob and differ only by the
    // enabled state.
    const QColor enabled = slider->grab().toImage().pixelColor(knobCentre);
    slider->setEnabled(false);
    const QColor disabled = slider->grab().toImage().pixelColor(knobCentre);
    EXPECT_NE(enabled, disabled);
    EXPECT_EQ(enabled, ThemeColor::knobColor().color());

    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(25);
    // 0, 25, 50, 75 and 100: both ends get a tick.
    EXPECT_EQ(slider->sliderGeometry().tickRects.size(), 5);
}

} // namespace
