/*
 * Covers the scroll bar classes at two levels. Static functions that take only rectangles, image
 * sizes and flags are checked for where arrows, knob and slot pieces go, without a widget. The
 * ScrollerWindow tests then show a real scroll bar, ask partRect() where a part lies and compare
 * grabbed pixels with known colours, while hover and press events change what is drawn. Their
 * fixture sets the dark theme first. The factory test checks which class a name produces.
 */
#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/CocoaControl/Control/ImageScroller.h"
#include "Foundation/CocoaControl/Control/MGScroller.h"
#include "Foundation/CocoaControl/Control/MyScroller.h"
#include "Foundation/CocoaControl/Control/ScrollerFactory.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Pieces = CustomizeScroller::Pieces;

TEST(ImageScroller, ArrowArrangement)
{
    // Only the starts along the orientation count, x for horizontal bars and y for vertical ones:
    // 186 - 170 = 16 is within 19 both ways. Two empty rectangles are 0 apart and so count as
    // together.
    const struct {
        Qt::Orientation orientation;
        QRectF decrement, increment;
        bool together;
    } rows[] = {
        {Qt::Vertical, {0, 0, 14, 14}, {0, 186, 14, 14}, false},   // one arrow at each end
        {Qt::Vertical, {0, 170, 14, 14}, {0, 186, 14, 14}, true},  // 16 apart: within 14 + 5
        {Qt::Vertical, {0, 166, 14, 14}, {0, 186, 14, 14}, false}, // 20 apart
        {Qt::Vertical, {}, {}, true},                              // no arrows at all
        {Qt::Horizontal, {170, 0, 14, 14}, {186, 0, 14, 14}, true},
        {Qt::Horizontal, {0, 0, 14, 14}, {186, 0, 14, 14}, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ImageScroller::isArrowTogether(row.decrement, row.increment, row.orientation), row.together)
            << row.decrement.y() << " " << row.increment.y();
    }
}

TEST(ImageScroller, ArrowAndCapRectangles)
{
    // Covers 170 to 184. Aligning an image 20 long to that end gives 184 - 20 = 164, and one 10
    // long gives 174.
    const QRectF R(0, 170, 14, 14);
    // Together, the decrement arrow ends where its part ends, whatever its length.
    EXPECT_EQ(ImageScroller::decrementArrowRect(Qt::Vertical, true, R, {14, 20}), QRectF(0, 164, 14, 20));
    EXPECT_EQ(ImageScroller::decrementArrowRect(Qt::Vertical, true, R, {14, 10}), QRectF(0, 174, 14, 10));
    // Together, the increment arrow takes its part unchanged, so an image 20 long is fitted into
    // 14.
    EXPECT_EQ(ImageScroller::incrementArrowRect(Qt::Vertical, true, R, {14, 20}), R);
    // Apart, a shorter increment arrow starts where its part starts, a longer one ends where it ends.
    EXPECT_EQ(ImageScroller::incrementArrowRect(Qt::Vertical, false, R, {14, 10}), QRectF(0, 170, 14, 10));
    EXPECT_EQ(ImageScroller::incrementArrowRect(Qt::Vertical, false, R, {14, 20}), QRectF(0, 164, 14, 20));
    // Apart, the decrement arrow keeps its start at 170 and takes the image's length, so it may
    // run past its part.
    EXPECT_EQ(ImageScroller::decrementArrowRect(Qt::Vertical, false, R, {14, 20}), QRectF(0, 170, 14, 20));

    const QRectF H(170, 0, 14, 14);
    EXPECT_EQ(ImageScroller::decrementArrowRect(Qt::Horizontal, true, H, {20, 14}), QRectF(164, 0, 20, 14));
    EXPECT_EQ(ImageScroller::incrementArrowRect(Qt::Horizontal, false, H, {10, 14}), QRectF(170, 0, 10, 14));
    // Apart, the horizontal decrement arrow takes the vertical rule: the image's height.
    EXPECT_EQ(ImageScroller::decrementArrowRect(Qt::Horizontal, false, H, {20, 12}), QRectF(170, 0, 14, 12));

    EXPECT_EQ(ImageScroller::farEndCapRect(Qt::Vertical, R, {14, 4}), QRectF(0, 0, 14, 4));
    EXPECT_EQ(ImageScroller::farEndCapRect(Qt::Horizontal, H, {4, 14}), QRectF(0, 0, 4, 14));
}

TEST(ImageScroller, KnobPieces)
{
    // Spans 14 to 54. Together it is trimmed to 15..50: caps of 6 leave a middle of 35 - 12 = 23
    // and the end cap starts at 44. Apart it is trimmed to 16..52, which moves the end cap to 46.
    const QRectF K(0, 14, 14, 40);
    // Vertical knobs are trimmed: together 1 down and 5 shorter, apart 2 down and 4 shorter.
    const auto together = ImageScroller::knobPieceRects(Qt::Vertical, true, K, {14, 6}, {14, 4}, {14, 6});
    EXPECT_EQ(together[0], QRectF(0, 15, 14, 6));
    EXPECT_EQ(together[1], QRectF(0, 21, 14, 23));
    EXPECT_EQ(together[2], QRectF(0, 44, 14, 6));
    const auto apart = ImageScroller::knobPieceRects(Qt::Vertical, false, K, {14, 6}, {14, 4}, {14, 6});
    EXPECT_EQ(apart[0], QRectF(0, 16, 14, 6));
    EXPECT_EQ(apart[2], QRectF(0, 46, 14, 6));
    // A missing end cap counts as 0: the middle runs to the end.
    const auto noEnd = ImageScroller::knobPieceRects(Qt::Vertical, false, K, {14, 6}, {14, 4}, {0, 0});
    EXPECT_EQ(noEnd[1], QRectF(0, 22, 14, 30));
    // Horizontal knobs are not trimmed.
    const auto horizontal =
        ImageScroller::knobPieceRects(Qt::Horizontal, false, QRectF(14, 0, 40, 14), {6, 14}, {4, 14}, {6, 14});
    EXPECT_EQ(horizontal[0], QRectF(14, 0, 6, 14));
    EXPECT_EQ(horizontal[1], QRectF(20, 0, 28, 14));
    EXPECT_EQ(horizontal[2], QRectF(48, 0, 6, 14));
}

// Pieces come as source and target, caps before the middle. An image 16 long is cut into caps of
// (16 - 2) / 2 = 7 and a middle of 2. With a knob, the 172 long slot gets a middle of 172 - 14 =
// 158 and its end cap at 165; without one, the middle alone covers the slot at its own place, 14.
TEST(CustomizeScroller, SlotAndKnobPieces)
{
    // Horizontal slot 15 high with no knob: only the middle, sampled at the slot's own height.
    EXPECT_EQ(CustomizeScroller::slotPieces(Qt::Horizontal, QRectF(14, 0, 172, 15), {16, 15}, 0),
              (Pieces{{QRectF(7, 0, 2, 15), QRectF(14, 0, 172, 15)}}));
    // With a knob: caps and middle, placed from the scroller's origin.
    EXPECT_EQ(CustomizeScroller::slotPieces(Qt::Horizontal, QRectF(14, 0, 172, 14), {16, 15}, 40),
              (Pieces{{QRectF(0, 0, 7, 15), QRectF(0, 0, 7, 14)},
                      {QRectF(9, 0, 7, 15), QRectF(165, 0, 7, 14)},
                      {QRectF(7, 0, 2, 15), QRectF(7, 0, 158, 14)}}));
    EXPECT_EQ(CustomizeScroller::slotPieces(Qt::Vertical, QRectF(0, 14, 14, 172), {15, 16}, 40),
              (Pieces{{QRectF(0, 0, 15, 7), QRectF(0, 0, 14, 7)},
                      {QRectF(0, 9, 15, 7), QRectF(0, 165, 14, 7)},
                      {QRectF(0, 7, 15, 2), QRectF(0, 7, 14, 158)}}));
    EXPECT_TRUE(CustomizeScroller::slotPieces(Qt::Vertical, QRectF(0, 14, 0, 172), {15, 16}, 40).isEmpty());

    // The knob keeps the image's thickness, centred across.
    EXPECT_EQ(CustomizeScroller::knobPieces(Qt::Vertical, QRectF(0, 14, 14, 40), {8, 8}),
              (Pieces{{QRectF(0, 0, 8, 3), QRectF(3, 14, 8, 3)},
                      {QRectF(0, 5, 8, 3), QRectF(3, 51, 8, 3)},
                      {QRectF(0, 3, 8, 2), QRectF(3, 17, 8, 34)}}));
    // An image 8 long has caps of 3 and a middle of 2. Across, (14 - 8) / 2 = 3 centres it; along,
    // the end cap starts at 20 + 40 - 3 = 57 and the middle fills the 34 between.
    EXPECT_EQ(CustomizeScroller::knobPieces(Qt::Horizontal, QRectF(20, 0, 40, 14), {8, 8}),
              (Pieces{{QRectF(0, 0, 3, 8), QRectF(20, 3, 3, 8)},
                      {QRectF(5, 0, 3, 8), QRectF(57, 3, 3, 8)},
                      {QRectF(3, 0, 2, 8), QRectF(23, 3, 34, 8)}}));
    // A 7 × 100 knob draws nothing.
    EXPECT_TRUE(CustomizeScroller::knobPieces(Qt::Vertical, QRectF(0, 14, 7, 100), {8, 8}).isEmpty());
    EXPECT_TRUE(CustomizeScroller::knobPieces(Qt::Horizontal, QRectF(0, 0, 100, 7), {8, 8}).isEmpty());
}

// Above 25 wide the knob is shortened by 4 at each end, 60 to 52, with or without a colour. At 25
// or less its length stays and it loses 8 in width instead: 25 with a colour gives 17 starting at
// 7, and 12 without one gives 4 starting at 4.
TEST(MGScroller, KnobInsetsAndWidth)
{
    EXPECT_EQ(MGScroller::knobRect(QRectF(0, 20, 30, 60), true), QRectF(0, 24, 30, 52));
    EXPECT_EQ(MGScroller::knobRect(QRectF(0, 20, 26, 60), false), QRectF(0, 24, 26, 52));
    // 25 wide or less: 7 in with a colour, 4 without.
    EXPECT_EQ(MGScroller::knobRect(QRectF(0, 20, 25, 60), true), QRectF(7, 20, 17, 60));
    EXPECT_EQ(MGScroller::knobRect(QRectF(0, 20, 12, 60), false), QRectF(4, 20, 4, 60));

    MGScroller vertical(Qt::Vertical);
    EXPECT_EQ(vertical.sizeHint().width(), 12);
    MGScroller horizontal(Qt::Horizontal);
    EXPECT_EQ(horizontal.sizeHint().height(), 12);
    EXPECT_EQ(MGScroller::scrollerWidth(), 12);
}

TEST(ScrollerFactory, MakesScrollersByClassName)
{
    // The caller owns what the factory returns, here through unique_ptr, as no parent is passed.
    std::unique_ptr<QScrollBar> made(
        ScrollerFactory::createScroller(QStringLiteral("CustomizeScroller"), Qt::Horizontal));
    ASSERT_NE(qobject_cast<CustomizeScroller*>(made.get()), nullptr);
    EXPECT_EQ(made->orientation(), Qt::Horizontal);
    std::unique_ptr<QScrollBar> thin(ScrollerFactory::createScroller(QStringLiteral("MGScroller"), Qt::Vertical));
    EXPECT_NE(qobject_cast<MGScroller*>(thin.get()), nullptr);
    // An unknown name gives null, so callers must check before use.
    EXPECT_EQ(ScrollerFactory::createScroller(QStringLiteral("NSScroller"), Qt::Vertical), nullptr);
}

// Shows one scroll bar in a real window with the dark theme set and the configs reloaded. The
// window becomes the parent and deletes the scroll bar, so tests pass in a plain new.
class ScrollerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }

    template <typename Scroller> Scroller* place(Scroller* scroller)
    {
        // Done before show(): a child added to a window that is already visible stays hidden until
        // shown itself.
        scroller->setParent(&window);
        // With the value at 0 and a page of 30 the knob stays short and near the top, so samples
        // at y 150 or 190 fall below it.
        scroller->setRange(0, 100);
        scroller->setPageStep(30);
        // Away from the pointer, which rests at the window's origin.
        scroller->setGeometry(50, 10, scroller->sizeHint().width(), 200);
        window.resize(100, 220);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return scroller;
    }

    QWidget window;
};

TEST_F(ScrollerWindow, CustomizeScrollerKnobLightsWhileHovered)
{
    auto* scroller = place(new CustomizeScroller(Qt::Vertical));
    const QPoint knobCentre = scroller->partRect(ScrollerKnob).center().toPoint();
    const QColor unlit = scroller->grab().toImage().pixelColor(knobCentre);
    EXPECT_EQ(unlit, ThemeColor::color_7F7F7F().color());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(scroller, &enter);
    EXPECT_TRUE(scroller->isHighlighted());
    EXPECT_EQ(scroller->grab().toImage().pixelColor(knobCentre), ThemeColor::color_B1B1B1().color());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scroller, &leave);
    EXPECT_EQ(scroller->grab().toImage().pixelColor(knobCentre), unlit);

    // Placed on a page: a flat slot in the slot colour and the style's knob.
    scroller->awakeFromNib();
    EXPECT_TRUE(scroller->drawSlot());
    EXPECT_TRUE(scroller->drawSystemKnob());
    const QImage page = scroller->grab().toImage();
    EXPECT_EQ(page.pixelColor(7, 150), ThemeColor::slotColor().color());
    EXPECT_NE(page.pixelColor(knobCentre), ThemeColor::color_7F7F7F().color());
}

TEST_F(ScrollerWindow, ImageScrollerDrawsItsResourceImages)
{
    auto* scroller = place(new MyScroller(Qt::Vertical));
    const QImage drawn = scroller->grab().toImage();
    ASSERT_FALSE(scroller->image(ImageScroller::KnobMidImage).isNull());
    const QPoint knobCentre = scroller->partRect(ScrollerKnob).center().toPoint();
    EXPECT_EQ(drawn.pixelColor(knobCentre), ThemeColor::color_7F7F7F().color());
    EXPECT_EQ(drawn.pixelColor(7, 150), ThemeColor::slotColor().color());
    // The pressed arrow shows its highlight image while the style reports it as the hit part.
    const QRectF increment = scroller->partRect(ScrollerIncrementLine);
    // One pixel inside the corner the normal arrow image shows the slot colour and the highlighted
    // one does not, so this pixel tells them apart.
    const QPoint corner = increment.topLeft().toPoint() + QPoint(1, 1);
    EXPECT_EQ(drawn.pixelColor(corner), ThemeColor::slotColor().color());
    QTest::mousePress(scroller, Qt::LeftButton, {}, increment.center().toPoint());
    EXPECT_EQ(scroller->hitPart(), ScrollerIncrementLine);
    EXPECT_EQ(scroller->grab().toImage().pixelColor(corner), ThemeColor::color_7F7F7F().color());
    // The hit part follows the pointer while the button is held: it clears off the arrow, comes
    // back on it, and ends with the release.
    QTest::mouseMove(scroller, QPoint(7, 120)); // off the arrow: no longer pressed
    EXPECT_EQ(scroller->hitPart(), ScrollerNoPart);
    QTest::mouseMove(scroller, increment.center().toPoint());
    EXPECT_EQ(scroller->hitPart(), ScrollerIncrementLine);
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, increment.center().toPoint());
    EXPECT_EQ(scroller->hitPart(), ScrollerNoPart);
    // A null knob start cap gives the knob back to the style.
    scroller->setImage(ImageScroller::KnobLeftImage, QImage());
    EXPECT_NE(scroller->grab().toImage().pixelColor(knobCentre), ThemeColor::color_7F7F7F().color());
}

TEST_F(ScrollerWindow, MGScrollerFillsWithItsColourAndDrawsTheBlueKnob)
{
    auto* scroller = place(new MGScroller(Qt::Vertical));
    EXPECT_EQ(scroller->width(), 12);
    scroller->setCurrentColor(QColor(40, 40, 40));
    const QImage drawn = scroller->grab().toImage();
    // With a colour, a 12 wide part gives a knob from x 7 to 11. It is off centre, so the middle
    // of the raw part at x 6 would miss it.
    const QRectF knob = MGScroller::knobRect(scroller->partRect(ScrollerKnob), true);
    EXPECT_EQ(drawn.pixelColor(knob.center().toPoint()), QColor(63, 179, 244));
    EXPECT_EQ(drawn.pixelColor(2, 190), QColor(40, 40, 40));
}

} // namespace
