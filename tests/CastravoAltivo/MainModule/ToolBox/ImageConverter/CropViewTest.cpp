/*
 * Drives the crop view with mouse events on a 400 × 300 widget and compares the rectangle that
 * results. One test walks a table of drags, with a fresh view for each row. The other sets pixel
 * rectangles, picture sizes and crop types directly and ends on the static geometry helpers.
 * Points and rectangles are written with y growing upwards, so mouse positions are turned over
 * before they are sent.
 */
#include "MainModule/ToolBox/ImageConverter/CropView.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct DragEnds : CropViewDelegate {
    int ends = 0;
    void mediaCropViewDragEnd() override { ++ends; }
};

// Unflipped view points to Qt's.
QPoint qt(const QPointF& p)
{
    // The 300 is the height of the tested view, so resizing that view means changing it here too;
    // (101, 178) becomes (101, 122).
    return QPoint(qRound(p.x()), qRound(300 - p.y()));
}

void move(CropView& view, const QPointF& to)
{
    // A move event has no button of its own; the held left button goes in the next argument, which
    // is what marks the move as a drag.
    QMouseEvent event(QEvent::MouseMove, QPointF(qt(to)), view.mapToGlobal(QPointF(qt(to))), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

TEST(CropViewTest, PressDragReleaseTable)
{
    struct Case {
        const char* name;
        int64_t type;
        QPointF press;
        QList<QPointF> drags;
        // What dragType() gives right after the press: 0 for nothing, 1 for the body, 2, 3 and 5
        // for the top-left, top-right and bottom-right handles.
        int32_t held;
        QRectF expected;
        int ends;
    };
    const QRectF start(100, 100, 100, 80);
    const QList<Case> cases = {
        {"a handle wins over the body", 4, {101, 178}, {}, 2, start, 0},
        {"8 points inside a corner is the body", 4, {108, 108}, {{118, 113}}, 1, {110, 105, 100, 80}, 1},
        {"the body stops at the right edge", 4, {150, 140}, {{650, 140}}, 1, {300, 100, 100, 80}, 1},
        {"past the fixed corner stays 16 on its side", 4, {195, 101}, {{50, 250}}, 5, {100, 164, 16, 16}, 1},
        {"the area's top-right corner is outside", 4, {195, 175}, {{399, 299}, {450, 350}}, 3, {100, 100, 299, 199}, 1},
        {"4:3 keeps the height at three quarters", 2, {195, 101}, {{300, 100}}, 5, {100, 180 - 150, 200, 150}, 1},
        {"a click moves nothing and tells nobody", 4, {150, 140}, {}, 1, start, 0},
        {"the bare view holds nothing", 4, {20, 20}, {{60, 60}}, 0, start, 0},
    };
    for (const Case& c : cases) {
        CropView view;
        view.resize(400, 300);
        view.setMaxSize(QSizeF(400, 300));
        view.setPlayerSize(QSizeF(400, 300));
        view.setCropRect(start);
        view.setCropType(4);
        DragEnds ends;
        view.setDelegate(&ends);
        if (c.type != 4) {
            view.setCropType(c.type);
            // The type is set first, then a rectangle that already fits it, so the drag starts
            // from known numbers.
            view.setCropRect(start.adjusted(0, 0, 0, -5)); // 100 × 75, already 4:3
        }
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, qt(c.press));
        EXPECT_EQ(view.dragType(), c.held) << c.name;
        for (const QPointF& to : c.drags) {
            move(view, to);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, qt(c.drags.isEmpty() ? c.press : c.drags.last()));
        QRectF expected = c.expected;
        if (c.type != 4 && c.drags.isEmpty()) {
            expected = start.adjusted(0, 0, 0, -5);
        }
        if (c.type == 2) {
            // Fixed corner: the top-left one of the 100 × 75 rectangle, (100, 175).
            expected = QRectF(100, 175 - 150, 200, 150);
        }
        EXPECT_EQ(view.cropRect(), expected) << c.name;
        EXPECT_EQ(ends.ends, c.ends) << c.name;
    }
}

TEST(CropViewTest, PixelsTypesAndMoves)
{
    CropView view;
    view.resize(400, 300);
    view.setMaxSize(QSizeF(400, 300));
    view.setPlayerSize(QSizeF(400, 300));
    view.setResultRect(QRectF(10, 10, 4, 4));
    EXPECT_EQ(view.cropRect(), QRectF(10, 10, 16, 16));
    EXPECT_EQ(view.getResultRect(), QRectF(10, 10, 16, 16));

    // A picture twice as large as the view: pixels are twice the points, offset by the area.
    view.setMaxSize(QSizeF(1600, 600));
    // 1600 × 600 fits 400 points wide at a quarter: 150 high, with (300 - 150) / 2 = 75 left below
    // and above.
    EXPECT_EQ(view.maxRect(), QRectF(0, 75, 400, 150));
    view.setResultRect(QRectF(400, 200, 800, 200));
    // At four pixels a point, x is 400 / 4 = 100 and y is 200 / 4 + 75 = 125.
    EXPECT_EQ(view.cropRect(), QRectF(100, 125, 200, 50));
    EXPECT_EQ(view.getResultRect(), QRectF(400, 200, 800, 200));

    view.setMaxSize(QSizeF(400, 300));
    view.setCropRect(QRectF(100, 100, 100, 80));
    view.setCropType(4);
    EXPECT_EQ(view.cropRect(), QRectF(100, 100, 100, 80));
    view.setCropType(3);
    EXPECT_NEAR(view.cropRect().height() / view.cropRect().width(), 9.0 / 16.0, 1e-9);
    EXPECT_NEAR(view.cropRect().center().x(), 150, 1e-9);

    const QRectF area(0, 0, 400, 300);
    EXPECT_EQ(CropView::moveCropRectByOffset(QRectF(10, 10, 500, 50), area, QPointF(30, 0)).x(), 0.0)
        << "wider than the area: it sticks to the left edge";
    // The expected value is divided in float and then widened, since a double division would
    // differ in the last digits and fail the exact comparison.
    EXPECT_EQ(CropView::minSizeOf(2).width(), double(64.0f / 3.0f));
    EXPECT_TRUE(CropView::pointInRect(QPointF(0, 0), QRectF(0, 0, 7, 7)));
    // The far edge is outside: 0 counts as in, 7 does not.
    EXPECT_FALSE(CropView::pointInRect(QPointF(7, 3), QRectF(0, 0, 7, 7)));
}
