/*
 * Tests cropping from the arithmetic up to the whole edit window. The first part checks static
 * functions that map between video pixels and overlay points, pick a drag zone and clamp a dragged
 * frame; next come tests of a bare overlay with a recorded delegate, and last the crop pane inside
 * a modal EffectWindowController. Video rectangles and widgets count y from the top, while the
 * overlay's own frames count it from the bottom, so many expected values contain a flip. In the
 * window tests a handler is registered first, then the modal loop starts and the handler does all
 * the clicking.
 */
#include "MainModule/Edit/Effect/CropViewController.h"
#include "MainModule/Edit/Effect/CropWindow/CropWindow.h"
#include "MainModule/Edit/Effect/CropWindow/CropWindowContentView.h"
#include "MainModule/Edit/Effect/CropWindow/ESCursors.h"
#include "MainModule/Edit/Effect/CropWindow/PlayerCropBorder.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "support/LumivarFixtures.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Menvoy/CMMenu.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

// Gives left,top,right,bottom, so that expected rectangles can be written as short strings and
// failures print all four edges.
QString text(const tagRECT& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// Presses at `from` (widget points, Qt's top-left origin), drags by `steps` and releases there.
void drag(QWidget* widget, QPoint from, const QList<QPoint>& steps)
{
    // Sends the event straight to the widget, without going through the window system, and carries
    // both the local and the global point.
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QPoint at = from;
    // Taken once, before anything moves. Every step is an offset from this press point, not from
    // the step before, so the last step alone gives the total drag.
    const QPoint start = widget->mapToGlobal(from);
    for (const QPoint& step : steps) {
        // The border moves under the mouse: the point is given in its coordinates as they are now.
        at = widget->mapFromGlobal(start + step);
        // A move has no button of its own; the left one is only listed as held, which marks it as
        // a drag.
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

class RectRecorder : public CropWindowDelegate {
public:
    // Keeps every report in order; tests look at the last one, the result of the full drag.
    void CropRectDidChange(const tagRECT& rect) override { rects << rect; }
    QList<tagRECT> rects;
};

// Sets the theme and reloads the UI configuration before a derived fixture builds its widgets, so
// colours do not depend on the test that ran before.
class ThemedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
};

// An overlay of 400 × 300 over a parent, the picture drawn at (50, 30) 300 × 225 from the top
// left, for a 640 × 480 source.
class CropOverlayTest : public ThemedTest {
protected:
    void SetUp() override
    {
        // The theme has to be in place before the overlay is created.
        ThemedTest::SetUp();
        parent.resize(400, 300);
        // Owned by `parent` through Qt's parent link, so it is not deleted here.
        overlay = new CropWindow(&parent);
        overlay->setGeometry(parent.rect());
        overlay->setCropDelegate(&recorder);
        overlay->setOriginVideoSize(QSizeF(640, 480));
        // Differs from the source size on purpose: watermark rectangles are mapped with this size,
        // crop rectangles with the source size.
        overlay->setDesVideoSize(QSizeF(320, 240));
        parent.show();
        overlay->setCropMode(CropWindow::kCropModeCrop);
        overlay->setHidden(false);
        // Edges from the top left. Counted from the bottom of the 300 point overlay, the picture
        // starts at 300 - 255 = 45, the y that the expected frames use.
        overlay->setCropRestrationRect(tagRECT{50, 30, 350, 255});
    }
    QWidget parent;
    CropWindow* overlay = nullptr;
    RectRecorder recorder;
};

} // namespace

// ---- overlay mapping and border geometry

TEST(CropOverlayMapping, VideoRectanglesMapOntoThePictureAndBackTruncating)
{
    const QRectF reference(50, 45, 300, 225); // bottom-left origin
    const auto whole = CropWindow::frameForVideoRect(tagRECT{0, 0, 640, 480}, QSizeF(640, 480), reference);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, reference);
    EXPECT_EQ(text(*CropWindow::videoRectForFrame(*whole, QSizeF(640, 480), reference)), "0,0,640,480");
    // The picture's top rows are the overlay's high y.
    const auto top = CropWindow::frameForVideoRect(tagRECT{64, 0, 128, 48}, QSizeF(640, 480), reference);
    // One video pixel is 300 / 640 = 0.46875 points. So x 64 to 128 becomes 30 to 60 from the
    // picture's left, and 48 rows become 22.5 points that hang down from its upper edge at 270.
    EXPECT_EQ(*top, QRectF(50 + 30, 45 + 225 - 22.5, 30, 22.5));
    // 100 × 100 points over 333 × 333 pixels: the way back truncates toward zero.
    const QRectF odd(0, 0, 100, 100);
    // One point is 3.33 pixels: left 33.3 gives 33 and right 199.8 gives 199. Vertically the frame
    // leaves 40 points above it, 133.2, and its lower edge is 90 points down, 299.7, so 133 and
    // 299.
    EXPECT_EQ(text(*CropWindow::videoRectForFrame(QRectF(10, 10, 50, 50), QSizeF(333, 333), odd)), "33,133,199,299");
    // Nothing to map onto: no picture size, no region (no division by zero).
    EXPECT_FALSE(CropWindow::frameForVideoRect(tagRECT{0, 0, 10, 10}, QSizeF(0, 480), reference));
    // The result is an optional, so callers must check it before they dereference it.
    EXPECT_FALSE(CropWindow::frameForVideoRect(tagRECT{0, 0, 10, 10}, QSizeF(640, 480), QRectF(50, 45, 0, 225)));
    EXPECT_FALSE(CropWindow::videoRectForFrame(QRectF(0, 0, 10, 10), QSizeF(640, 0), reference));
}

// The codes, with y pointing up: 1 bottom left, 2 left, 3 top left, 4 bottom, 5 top, 6 bottom
// right, 7 right, 8 top right, 0 inside and -1 outside.
TEST(CropBorderZones, TheFirstZoneThatHoldsThePointDecides)
{
    const QSizeF size(100, 60);
    struct Case {
        QPointF point;
        int32_t position;
    };
    // x = 100 is already outside a width of 100. The corners reach further in than the sides: (15,
    // 15) still belongs to a corner, while (13, 30) is past the left side's zone and moves the
    // whole frame.
    for (const Case c : {Case{{-1, 5}, -1}, Case{{100, 5}, -1}, Case{{15, 15}, 1}, Case{{1, 29}, 2}, Case{{5, 55}, 3},
                         Case{{50, 3}, 4}, Case{{50, 58}, 5}, Case{{95, 2}, 6}, Case{{95, 30}, 7}, Case{{99, 59}, 8},
                         Case{{50, 30}, 0}, Case{{13, 30}, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.point.x()).arg(c.point.y()).toStdString());
        EXPECT_EQ(PlayerCropBorder::dragPositionAt(c.point, size), c.position);
    }
    EXPECT_FALSE(PlayerCropBorder::isDragPointAvailable(-1));
    EXPECT_TRUE(PlayerCropBorder::isDragPointAvailable(8));
}

TEST(CropBorderDrags, DragsStopTwentyOnePointsShortAndAtThePictureEdges)
{
    // `c` is the picture that limits the drag and `o` the frame at the press, x 100 to 200 and y
    // 100 to 180, with y pointing up.
    const QRectF c(0, 0, 400, 300);
    const QRectF o(100, 100, 100, 80);
    struct Case {
        int32_t position;
        QPointF delta;
        QRectF frame;
    };
    // A drag changes only the edges of its zone: position 2 ignores the 30 in y. The opposite edge
    // stays fixed, so the bottom-left corner pushed past (200, 180) stops at 200 - 21 = 179 and
    // 180 - 21 = 159.
    for (const Case k : {
             // The bottom-left corner past the opposite corners, then outside the picture.
             Case{1, {500, 500}, QRectF(179, 159, 21, 21)},
             Case{1, {-500, -500}, QRectF(0, 0, 200, 180)},
             Case{2, {30, 30}, QRectF(130, 100, 70, 80)},
             Case{8, {-500, -500}, QRectF(100, 100, 21, 21)},
             Case{8, {500, 500}, QRectF(100, 100, 300, 200)},
             Case{4, {0, -40}, QRectF(100, 60, 100, 120)},
             Case{5, {9, 15}, QRectF(100, 100, 100, 95)},
             Case{7, {-90, 0}, QRectF(100, 100, 21, 80)},
             // Moving stops at each edge with the size kept.
             Case{0, {-500, 10}, QRectF(0, 110, 100, 80)},
             Case{0, {500, -500}, QRectF(300, 0, 100, 80)},
             Case{0, {10, 500}, QRectF(110, 220, 100, 80)},
         }) {
        SCOPED_TRACE(k.position);
        EXPECT_EQ(PlayerCropBorder::draggedFrame(k.position, o, k.delta, c), k.frame);
    }
}

TEST(CropDimming, FourRectanglesAroundAPositiveHole)
{
    // The order is below, left, above, right. The strips do not overlap, so nothing is dimmed
    // twice: their areas 2000 + 400 + 2000 + 2400 make 6800, the whole 8000 less the hole's 1200.
    const auto rects = CropWindowContentView::fadeRects(QRectF(10, 20, 30, 40), QSizeF(100, 80));
    ASSERT_EQ(rects.size(), 4);
    EXPECT_EQ(rects.at(0), QRectF(0, 0, 100, 20));
    EXPECT_EQ(rects.at(1), QRectF(0, 20, 10, 40));
    EXPECT_EQ(rects.at(2), QRectF(0, 60, 100, 20));
    EXPECT_EQ(rects.at(3), QRectF(40, 20, 60, 40));
    // A hole without width gives no strips at all, rather than dimming the whole overlay.
    EXPECT_TRUE(CropWindowContentView::fadeRects(QRectF(10, 20, 0, 40), QSizeF(100, 80)).isEmpty());
}

TEST(CropCursors, TheArrowTurnsAnticlockwiseWithTheUpwardAxis)
{
    // The image side is the diagonal of the 16 point arrow, so the arrow fits at any angle without
    // being cut off.
    const QImage flat = ESCursors::imageForBezierPath(ESCursors::doubleArrowPath(), 0.0, 16.0);
    ASSERT_EQ(flat.size(), QSize(23, 23)); // √2 × 16
    const QImage up = ESCursors::imageForBezierPath(ESCursors::doubleArrowPath(), std::numbers::pi / 2.0, 16.0);
    const int m = 12; // the centre plus the 0.65 offset
    // The flat arrow covers a point to the right of the centre and leaves the one above it clear;
    // the turned arrow below is tested the other way round.
    EXPECT_GT(qAlpha(flat.pixel(m + 4, 11)), 200);
    EXPECT_EQ(qAlpha(flat.pixel(m, 11 - 5)), 0);
    // A quarter turn with y up: the arrow stands upright.
    EXPECT_GT(qAlpha(up.pixel(m, 11 - 4)), 200);
    EXPECT_EQ(qAlpha(up.pixel(m + 5, 11)), 0);
    EXPECT_LT(qGray(flat.pixel(m, 11)), 40) << "filled black";
    const QCursor cursor = ESCursors::straightCursorForAngle(std::numbers::pi / 4.0, 16.0);
    // The middle pixel of 23, so the cursor points at the arrow's centre.
    EXPECT_EQ(cursor.hotSpot(), QPoint(11, 11));
}

TEST_F(CropOverlayTest, ASmallRectangleKeepsATwentyOnePointBorderOverAnExactHole)
{
    overlay->setCropRect(tagRECT{64, 48, 96, 64}); // 15 × 7.5 points
    EXPECT_FALSE(overlay->isBorderHidden());
    // Border and hole share their bottom-left corner, and the extra points of the border go right
    // and up. The border has to stay large enough to grab, while the hole shows the true crop.
    EXPECT_EQ(overlay->border()->cropFrame(), QRectF(50 + 30, 45 + 225 - 30, 21, 21));
    EXPECT_EQ(overlay->contentView()->cropRect(), QRectF(80, 45 + 225 - 30, 15, 7.5));
    // The border's widget sits at the same place in Qt's coordinates.
    EXPECT_EQ(overlay->border()->geometry(), QRect(80, 300 - 270 + 30 - 21, 21, 21));
}

TEST_F(CropOverlayTest, DraggingTheBorderReportsVideoRectanglesInsideThePicture)
{
    overlay->setCropRect(tagRECT{0, 0, 640, 480});
    PlayerCropBorder* border = overlay->border();
    ASSERT_EQ(border->geometry(), QRect(50, 30, 300, 225));
    // The top-right handle (Qt's top right) dragged left and down by 150 × 75 points.
    drag(border, QPoint(296, 3), {QPoint(-75, 40), QPoint(-150, 75)});
    ASSERT_FALSE(recorder.rects.isEmpty());
    // 75 of 225 points are gone at the top, and 75 / 225 × 480 = 160. The width is halved, so the
    // right edge is 320.
    EXPECT_EQ(text(recorder.rects.last()), "0,160,320,480");
    EXPECT_EQ(overlay->contentView()->cropRect(), QRectF(50, 45, 150, 150));
    // Moving the whole rectangle far right and down stops at the picture's edges.
    recorder.rects.clear();
    // Pressed in the middle of the 150 × 150 border, so it moves. It already touches the bottom,
    // so only x changes, up to the right edge.
    drag(border, QPoint(75, 75), {QPoint(1000, 1000)});
    ASSERT_FALSE(recorder.rects.isEmpty());
    EXPECT_EQ(text(recorder.rects.last()), "320,160,640,480");
    // The bottom-left corner dragged past the opposite corner stops 21 points short of it.
    recorder.rects.clear();
    drag(border, QPoint(2, border->height() - 2), {QPoint(1000, -1000)});
    EXPECT_EQ(border->cropFrame().size(), QSizeF(21, 21));
    // The left edge ends 21 points from the right, at 279 of 300, which is 595.2 pixels. The lower
    // edge is 75 + 21 = 96 points down, 204.8 pixels. Both are truncated.
    EXPECT_EQ(text(recorder.rects.last()), "595,160,640,204");
}

TEST_F(CropOverlayTest, WatermarkModeDrawsTheBorderButDimsNothing)
{
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    // On a white ground the grey value of a pixel shows directly whether it is dimmed.
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    overlay->setCropRect(tagRECT{160, 120, 480, 360});
    // (10, 10) lies outside the hole and (200, 150) inside, as the hole is the middle half of the
    // picture in both directions.
    const QImage dimmed = parent.grab().toImage();
    EXPECT_LT(qGray(dimmed.pixel(10, 10)), 140) << "outside the hole is dimmed";
    EXPECT_GT(qGray(dimmed.pixel(200, 150)), 200) << "inside it is not";
    overlay->setCropMode(CropWindow::kCropModeWatermark);
    overlay->setCropRestrationRect(tagRECT{50, 30, 350, 255});
    overlay->setCropRect(tagRECT{80, 60, 240, 180});
    const QImage plain = parent.grab().toImage();
    EXPECT_GT(qGray(plain.pixel(10, 10)), 240);
    EXPECT_FALSE(overlay->isBorderHidden());
    // Mapped with the output size 320 × 240, so 80 of 320 is a quarter of 300 points, x 125.
    // Vertically it covers 86.25 to 198.75 from the top, and the widget takes the whole pixels
    // from 86 to 199, a height of 113.
    EXPECT_EQ(overlay->border()->geometry(), QRect(125, 86, 150, 113));
    // The border's handle colour shows at its corner.
    EXPECT_EQ(plain.pixelColor(127, 88), ThemeColor::color_F9745F().color());
}

TEST_F(CropOverlayTest, WithoutAPictureSizeOrRegionTheOverlayStaysHiddenAndReportsNothing)
{
    // Without a source size there is no scale, so even setHidden(false) must not bring up the
    // border.
    overlay->setOriginVideoSize(QSizeF(0, 0));
    overlay->setCropRect(tagRECT{0, 0, 640, 480});
    overlay->setHidden(false);
    EXPECT_TRUE(overlay->isBorderHidden());
    EXPECT_EQ(overlay->contentView()->cropRect(), QRectF());
    // A change of the frame normally ends in a report; with no mapping there is no video rectangle
    // to send.
    overlay->changeCropRect(QRectF(10, 10, 50, 50));
    EXPECT_TRUE(recorder.rects.isEmpty());
    overlay->setOriginVideoSize(QSizeF(640, 480));
    overlay->setCropRestrationRect(tagRECT{0, 0, 0, 0});
    overlay->setCropRect(tagRECT{0, 0, 640, 480});
    EXPECT_TRUE(overlay->isBorderHidden());
    // A region again: the rectangle shows.
    overlay->setCropRestrationRect(tagRECT{50, 30, 350, 255});
    overlay->setCropRect(tagRECT{0, 0, 640, 480});
    EXPECT_FALSE(overlay->isBorderHidden());
}

TEST_F(CropOverlayTest, ShowingTheBorderLeavesAFieldBeingEditedItsFocus)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Window activation can arrive through the event loop, so the focus is waited for before the
    // real check.
    ASSERT_TRUE(TestWait::until([&] { return field->hasFocus(); }, 2000));
    // Hidden first, so that the call below really shows the border and could take the focus.
    overlay->setHidden(true);
    overlay->setCropRect(tagRECT{0, 0, 640, 480});
    overlay->setHidden(false);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(overlay->isBorderHidden());
}

// ---- the crop pane in the edit window

TEST(CropPaneGeometry, AlignCenterAndTypedSizesKeepTheRectangleInThePicture)
{
    // The size 101 × 51 is kept. The free space, 1819 and 1029, halves to 909.5 and 514.5, and the
    // edges come out at 910 and 514.
    EXPECT_EQ(text(CropViewController::alignedCenterRect(1920, 1080, tagRECT{0, 0, 101, 51})), "910,514,1011,565");
    // Swapped edges give the same result, as the size is taken without its sign.
    EXPECT_EQ(text(CropViewController::alignedCenterRect(1920, 1080, tagRECT{101, 51, 0, 0})), "910,514,1011,565");
    struct Case {
        tagRECT current;
        double width;
        double height;
        const char* expected;
    };
    // Sizes are truncated, 120.9 to 120. The left and top edges stay unless the rectangle would
    // leave the picture: 100 + 1900 is 80 too wide for 1920, so the left edge goes back to 20.
    for (const Case c : {Case{{100, 50, 300, 150}, 120.9, 60.2, "100,50,220,110"},
                         Case{{100, 50, 300, 150}, 1900, 1000, "20,50,1920,1050"},
                         Case{{1800, 1000, 1920, 1080}, 500, 600, "1420,480,1920,1080"},
                         Case{{10, 10, 30, 30}, 1920, 1080, "0,0,1920,1080"}}) {
        SCOPED_TRACE(c.expected);
        const tagRECT r = EffectWindowController::sizedCropRect(c.current, c.width, c.height, 1920, 1080);
        EXPECT_EQ(text(r), c.expected);
        EXPECT_TRUE(0 <= r.left && r.left < r.right && r.right <= 1920 && 0 <= r.top && r.top < r.bottom &&
                    r.bottom <= 1080);
    }
    // An unknown size keeps the edges as typed.
    EXPECT_EQ(text(EffectWindowController::sizedCropRect(tagRECT{5, 5, 10, 10}, 100, 100, 0, 0)), "5,5,105,105");
}

namespace {

class CropPaneTest : public ThemedTest {
protected:
    // Opens the window on `item`, lets `act` work on the ready pane and returns once the window is
    // closed. Any checks on the closed window or the saved records belong after this call.
    void run(EffectWindowController& w, const std::shared_ptr<IM_MediaItem>& item,
             const std::function<void(EffectWindowController&, CropViewController&)>& act)
    {
        // Must be registered before runModalWithMediaItem(), which does not return until the
        // dialog ends.
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
            ASSERT_TRUE(TestWait::until([&] { return w.isPlayerReady() && !w.playerCtrl()->isLoading(); }, 20000));
            if (w.playerCtrl()->isPlay()) {
                w.playerCtrl()->playOrPause();
            }
            act(w, *w.cropPane());
            // `act` may have closed the window with Save or Cancel. If not, it is ended here, or
            // the modal call would never return.
            if (w.window()->isVisible()) {
                w.window()->done(-1);
            }
        });
        w.runModalWithMediaItem(item, EffectWindowController::kTypeCrop, QRect(), false);
    }
    // Selecting everything makes the keys replace the old value, and Return commits it. Until then
    // the pane has only text in the field.
    static void type(QLineEdit* field, const QString& value)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, value);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Triggers the menu item by its tag without opening the menu, so no popup has to be handled.
    static void pickAspect(CropViewController& pane, int64_t tag)
    {
        const auto menu = pane.btnAspectRatio()->cmmenu();
        menu->performActionForItem(menu->itemWithTag(tag));
    }
};

} // namespace

TEST_F(CropPaneTest, ControlsEditTheRecordsAndTheOverlayAndNoPutsEverythingBack)
{
    const auto item = LumivarFixtures::probed(LumivarFixtures::indexedClip(2.0));
    ASSERT_TRUE(item);
    // Copies of the values, not the pointers: the pane edits the item's records, and the end of
    // the test compares with the original state.
    const tagRECT crop = *item->cropRect();
    const tagRotationData rotation = *item->rotation();
    ASSERT_EQ(text(crop), "0,0,160,120");
    EffectWindowController w(EffectWindowController::kTypeCrop);
    w.setReadyDelayMs(200);
    run(w, item, [&](EffectWindowController& win, CropViewController& pane) {
        CropWindow* overlay = win.cropWindow();
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->placedOverView(), win.originalPictureView());
        EXPECT_EQ(overlay->cropMode(), CropWindow::kCropModeCrop);
        // The border appears only once there is a displayed picture to map onto.
        ASSERT_TRUE(TestWait::until([&] { return !overlay->isBorderHidden(); }, 3000));
        EXPECT_EQ(win.playerCtrl()->effectPlayer()->cropRectViewMode(), 1);
        EXPECT_EQ(pane.sourceSizeField()->text(), "160 X 120");
        EXPECT_EQ(pane.txtCropWidth()->text(), "160");
        EXPECT_EQ(pane.btnAspectRatio()->selectedTag(), 1);
        // The border covers the displayed source picture.
        const tagRECT region = win.playerCtrl()->effectPlayer()->getImageDisplayRegion(1);
        EXPECT_EQ(overlay->border()->geometry(),
                  QRect(region.left, region.top, region.right - region.left, region.bottom - region.top));
        EXPECT_FALSE(pane.isChanged());

        // Typed sizes: 0 and text become 20, too wide the source width; the left and top edges
        // move back to keep the rectangle inside.
        type(pane.txtCropWidth(), QStringLiteral("0"));
        EXPECT_EQ(pane.txtCropWidth()->text(), "20");
        EXPECT_EQ(text(*item->cropRect()), "0,0,20,120");
        type(pane.txtCropHeight(), QStringLiteral("abc"));
        EXPECT_EQ(pane.txtCropHeight()->text(), "20");
        click(pane.btnAlignCenter());
        // (160 - 20) / 2 = 70 and (120 - 20) / 2 = 50, with the size 20 × 20 kept.
        EXPECT_EQ(text(*item->cropRect()), "70,50,90,70");
        type(pane.txtCropWidth(), QStringLiteral("500"));
        EXPECT_EQ(pane.txtCropWidth()->text(), "160");
        // 500 is clamped to the source width 160. That fits only from 0, so the left edge moves
        // from 70 to 0 while the top stays at 50.
        EXPECT_EQ(text(*item->cropRect()), "0,50,160,70");
        type(pane.txtCropWidth(), QStringLiteral("100"));
        type(pane.txtCropHeight(), QStringLiteral("60"));
        EXPECT_EQ(pane.txtCropWidth()->text(), "100") << "an unclamped value stays as typed";
        EXPECT_EQ(text(*item->cropRect()), "0,50,100,110");
        EXPECT_TRUE(pane.isChanged());
        // The overlay follows: its border shows the new rectangle.
        const QRectF expected =
            *CropWindow::frameForVideoRect(*item->cropRect(), QSizeF(160, 120), overlay->referenceRect());
        EXPECT_EQ(overlay->border()->cropFrame(), expected);

        // A drag on the overlay: the fields and the record follow.
        PlayerCropBorder* border = overlay->border();
        // Taken in the middle, so the rectangle moves to the top-left corner and keeps its size,
        // 100 × 60.
        drag(border, QPoint(border->width() / 2, border->height() / 2), {QPoint(-1000, -1000)});
        EXPECT_EQ(text(*item->cropRect()), "0,0,100,60");
        EXPECT_EQ(pane.txtCropWidth()->text(), "100");
        drag(border, QPoint(border->width() - 3, border->height() / 2), {QPoint(-20, 0)});
        // Only the direction is checked, as 20 points are a different number of pixels for each
        // displayed picture size.
        EXPECT_LT(item->cropRect()->right, 100);
        EXPECT_EQ(pane.txtCropWidth()->text(), QString::number(item->cropRect()->right - item->cropRect()->left));

        // Rotation, flips and the aspect menu.
        click(pane.btnLeftRotate());
        click(pane.btnVertical());
        EXPECT_FALSE(*item->rotation() == rotation);
        pickAspect(pane, CropViewController::kAspectCropSize);
        // The crop-size choice is a flag of its own next to the resize mode: with it the mode is
        // 1, and another menu entry clears the flag.
        EXPECT_TRUE(item->isIRMCropSize());
        EXPECT_EQ(item->imageResizeModel(), 1);
        pickAspect(pane, 3);
        EXPECT_FALSE(item->isIRMCropSize());
        EXPECT_EQ(item->imageResizeModel(), 3);
        // Leaves the flag set, so that the cancel below has something to put back.
        pickAspect(pane, CropViewController::kAspectCropSize);

        // Another tab hides the border; the Crop tab shows it again.
        win.changeViewByEditType(EffectWindowController::kTypeEffect);
        EXPECT_TRUE(overlay->isBorderHidden());
        win.changeViewByEditType(EffectWindowController::kTypeCrop);
        EXPECT_FALSE(overlay->isBorderHidden());

        // Cancel, "No": every record is back.
        ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { click(box.defaultButton()); });
        click(win.cancelButton());
    });
    EXPECT_FALSE(w.window()->isVisible());
    EXPECT_EQ(text(*item->cropRect()), text(crop));
    EXPECT_TRUE(*item->rotation() == rotation);
    EXPECT_EQ(item->imageResizeModel(), 1);
    EXPECT_FALSE(item->isIRMCropSize());
    // An item whose edits were undone must not be reported as changed.
    EXPECT_TRUE(w.changedMediaItemArray().isEmpty());
}

TEST_F(CropPaneTest, ResetAndSaveKeepTheEditsAndTheCropSizeChoiceComesBack)
{
    const auto item = LumivarFixtures::probed(LumivarFixtures::indexedClip(2.0));
    ASSERT_TRUE(item);
    EffectWindowController w(EffectWindowController::kTypeCrop);
    w.setReadyDelayMs(200);
    run(w, item, [&](EffectWindowController& win, CropViewController& pane) {
        click(pane.btnRightRotate());
        click(pane.btnFlip());
        type(pane.txtCropWidth(), QStringLiteral("40"));
        click(pane.btnReset());
        EXPECT_TRUE(item->rotation()->isIdentity());
        EXPECT_EQ(text(*item->cropRect()), "0,0,160,120");
        EXPECT_EQ(pane.txtCropWidth()->text(), "160");
        EXPECT_EQ(pane.btnAspectRatio()->selectedTag(), 1);
        type(pane.txtCropHeight(), QStringLiteral("80"));
        pickAspect(pane, CropViewController::kAspectCropSize);
        click(win.saveButton());
    });
    // The height typed after the reset is the only crop edit left, counted from the top-left
    // corner.
    EXPECT_EQ(text(*item->cropRect()), "0,0,160,80");
    EXPECT_TRUE(item->isIRMCropSize());
    EXPECT_EQ(w.changedMediaItemArray(), QList<std::shared_ptr<IM_MediaItem>>{item});
    // Opening again: the crop-size flag wins over the aspect mode.
    EffectWindowController again(EffectWindowController::kTypeCrop);
    again.setReadyDelayMs(200);
    run(again, item, [&](EffectWindowController& win, CropViewController& pane) {
        // Choosing the crop size also leaves the resize mode at a normal menu value, so the pane
        // has to look at the flag first.
        EXPECT_EQ(pane.btnAspectRatio()->selectedTag(), CropViewController::kAspectCropSize);
        EXPECT_EQ(pane.txtCropHeight()->text(), "80");
        click(win.saveButton());
    });
}

TEST_F(CropPaneTest, ApplyToAllIsRefusedForAnotherSizeAndCopiesTheCropRecordsOnce)
{
    const auto item = LumivarFixtures::probed(LumivarFixtures::indexedClip(2.0));
    const auto same = LumivarFixtures::probed(LumivarFixtures::indexedSilentClip(2.0));
    const auto wide = LumivarFixtures::probed(LumivarFixtures::wideClip());
    ASSERT_TRUE(item && same && wide);
    // Differs from the other item's value, so a copied effect would show up there.
    item->effect()->brightness = 30;
    const int32_t sameBrightness = same->effect()->brightness;
    struct Case {
        QList<std::shared_ptr<IM_MediaItem>> items;
        bool refused;
    };
    // One item of another size in the list is enough to refuse the whole operation, even for the
    // item that would fit.
    for (const Case& c : {Case{{item, wide, same}, true}, Case{{item, same}, false}}) {
        SCOPED_TRACE(c.refused);
        // A null rectangle reads back as the full picture, 0,0,160,120, so each round starts from
        // the same state.
        same->setCropRect(nullptr);
        EffectWindowController w(EffectWindowController::kTypeCrop);
        w.setReadyDelayMs(200);
        w.resetMediaItemArray(c.items);
        run(w, item, [&](EffectWindowController& win, CropViewController& pane) {
            type(pane.txtCropWidth(), QStringLiteral("64"));
            click(pane.btnLeftRotate());
            pickAspect(pane, 4);
            int boxes = 0;
            // Pressed twice to show that each press asks again and that a second copy does not
            // list the item twice.
            for (int press = 0; press < 2; ++press) {
                // The handler serves one box only and is therefore set anew for each press.
                ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
                    ++boxes;
                    click(box.defaultButton());
                });
                click(pane.btnApplyAll());
            }
            EXPECT_EQ(boxes, 2);
            click(win.saveButton());
        });
        if (c.refused) {
            EXPECT_EQ(text(*same->cropRect()), "0,0,160,120");
            EXPECT_TRUE(same->rotation()->isIdentity());
            EXPECT_EQ(w.changedMediaItemArray(), QList<std::shared_ptr<IM_MediaItem>>{item});
        } else {
            EXPECT_EQ(text(*same->cropRect()), text(*item->cropRect()));
            EXPECT_TRUE(*same->rotation() == *item->rotation());
            EXPECT_EQ(same->imageResizeModel(), 4);
            EXPECT_EQ(same->effect()->brightness, sameBrightness) << "the effect is not copied";
            // The copied item comes first, as it was changed while the window was open; the edited
            // one follows with Save.
            EXPECT_EQ(w.changedMediaItemArray(), (QList<std::shared_ptr<IM_MediaItem>>{same, item}));
        }
        EXPECT_EQ(text(*wide->cropRect()), text(tagRECT{0, 0, wide->width(), wide->height()}));
        // Undoes this round's edits on the shared item, so the next one starts from the full
        // picture without rotation.
        item->setCropRect(nullptr);
        item->setRotation(nullptr);
        item->setImageResizeModel(1);
    }
}

TEST_F(CropPaneTest, TheWatermarkRectangleEditorSitsOverTheOutputPictureAndNeedsAnOutputSize)
{
    // The second round leaves the output size unset, which takes away the picture that the
    // watermark rectangle is mapped onto.
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized);
        const auto item = LumivarFixtures::probed(LumivarFixtures::indexedClip(2.0));
        ASSERT_TRUE(item);
        if (sized) {
            item->encodeParam()->video.width = 160;
            item->encodeParam()->video.height = 120;
        }
        // Fractions of the output picture: on 160 × 120 this is the pixel rectangle 40,30,120,90.
        const QRectF mark(0.25, 0.25, 0.5, 0.5);
        item->watermarkEffect()->rect = mark;
        // A text watermark: the Watermark pane asks for the rectangle editor when its tab shows.
        item->setEnableWatermark(true);
        item->setUseImageWatermark(false);
        item->watermarkEffect()->text = QStringLiteral("CA");
        EffectWindowController w(EffectWindowController::kTypeCrop);
        w.setReadyDelayMs(200);
        run(w, item, [&](EffectWindowController& win, CropViewController&) {
            CropWindow* overlay = win.cropWindow();
            win.changeViewByEditType(EffectWindowController::kTypeWatermark);
            EXPECT_EQ(overlay->placedOverView(), win.outputPictureView());
            EXPECT_EQ(overlay->cropMode(), CropWindow::kCropModeWatermark);
            IM_EffectPlayer* player = win.playerCtrl()->effectPlayer();
            if (!sized) {
                // No output size to map onto: nothing shows and nothing moves.
                EXPECT_TRUE(overlay->isBorderHidden());
                EXPECT_EQ(item->watermarkEffect()->rect, mark);
                // Save closes the window, so the early return leaves nothing open for run() to
                // end.
                click(win.saveButton());
                return;
            }
            // The editor shows once the output picture is drawn.
            ASSERT_TRUE(TestWait::until([&] { return !overlay->isBorderHidden(); }, 3000));
            EXPECT_FALSE(overlay->contentView()->needOutFade()) << "nothing is dimmed";
            const tagRECT before = player->rcWatermarkRealRect();
            EXPECT_EQ(text(before), "40,30,120,90");
            const tagRECT region = player->getImageDisplayRegion(0);
            // The mark lies in the middle of the output picture, so both rectangles must have the
            // same centre.
            EXPECT_EQ(overlay->border()->geometry().center(),
                      QRect(region.left, region.top, region.right - region.left, region.bottom - region.top).center());
            // Moved to the top-left corner of the output picture.
            PlayerCropBorder* border = overlay->border();
            drag(border, QPoint(border->width() / 2, border->height() / 2), {QPoint(-1000, -1000)});
            // Only the position changes; the mark keeps its 80 × 60 pixels.
            EXPECT_EQ(text(player->rcWatermarkRealRect()), "0,0,80,60");
            EXPECT_TRUE(*item->cropRect() == (tagRECT{0, 0, 160, 120})) << "the crop is untouched";
            win.WatermarkSetCropWindow(true);
            // After this call the border is gone although the Watermark tab is still the current
            // one.
            EXPECT_TRUE(overlay->isBorderHidden());
            click(win.saveButton());
        });
    }
}
