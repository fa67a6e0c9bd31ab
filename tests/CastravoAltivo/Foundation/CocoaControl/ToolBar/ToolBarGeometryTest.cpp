#include "Foundation/CocoaControl/ToolBar/ToolBarGeometry.h"

#include <gtest/gtest.h>

using namespace ToolBarGeometry;

namespace {

// An item with a 30 × 12 label, a 20 × 16 normal image and, when `current`, a 24 × 18 current one.
ItemMetrics item(int position, bool image = true, bool label = true)
{
    ItemMetrics m;
    m.position = position;
    m.margin = 5;
    m.hasLabel = label;
    m.label = label ? QSizeF(30, 12) : QSizeF();
    m.hasNormalImage = m.hasCurrentImage = m.hasMeasureImage = image;
    m.normalImage = m.measureImage = image ? QSizeF(20, 16) : QSizeF();
    m.currentImage = image ? QSizeF(24, 18) : QSizeF();
    return m;
}

} // namespace

TEST(ToolBarGeometry, NaturalSizePerImagePosition)
{
    const QSizeF bar(400, 48);
    const struct {
        ItemMetrics metrics;
        bool horizontal;
        QSizeF size;
    } rows[] = {
        {item(0), true, {40, 48}},
        {item(1), true, {30, 48}},
        {item(1, false), true, {25, 25}},
        {item(2), true, {70, 48}},
        {item(3), true, {20, 48}},
        {item(3), false, {396, 48}},
        {item(4), true, {30, 48}},
        {item(4, false), true, {40, 48}},
        {item(5), true, {40, 48}}, // the label is wider than the image
        {item(5, true, false), true, {30, 48}},
        {item(9), true, {0, 0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(naturalItemSize(row.metrics, row.horizontal, bar), row.size) << row.metrics.position;
    }
}

TEST(ToolBarGeometry, DrawRectanglesPerImagePosition)
{
    const QRectF R(100, 0, 80, 48);
    struct Row {
        ItemMetrics metrics;
        bool slice;
        std::optional<QRectF> image, label, background;
        bool oneLine;
    };
    const Row rows[] = {
        // Wider than its label: centred; narrower: from R.x + m.
        {item(0), false, {}, QRectF(125, 18, 30, 12), {}, true},
        {item(1), false, QRectF(105, 15, 24, 18), {}, {}, false},
        {item(2), false, QRectF(105, 15, 24, 18), QRectF(130, 18, 30, 12), {}, true},
        {item(2, false), false, {}, QRectF(105, 18, 30, 12), {}, true},
        {item(3), false, QRectF(128, 25, 24, 18), QRectF(102, 0, 76, 25), {}, false},
        {item(4), false, QRectF(100, 15, 24, 18), QRectF(105, 18, 14, 12), {}, false},
        {item(4, false), false, {}, QRectF(105, 18, 70, 12), R, false},
        // The group: g = (48 - 18 - 5 - 12) / 2 = 6.5, the image the normal one's size.
        {item(5), true, QRectF(130, 23.5, 20, 16), QRectF(102, 6.5, 76, 12), R, false},
        {item(5), false, QRectF(130, 23.5, 20, 16), QRectF(102, 6.5, 76, 12), {}, false},
    };
    for (const Row& row : rows) {
        const ItemDrawPlan plan = drawPlan(row.metrics, R, false, row.slice);
        EXPECT_EQ(plan.image, row.image) << row.metrics.position;
        EXPECT_EQ(plan.label, row.label) << row.metrics.position;
        EXPECT_EQ(plan.background, row.background) << row.metrics.position;
        EXPECT_EQ(plan.labelOneLine, row.oneLine) << row.metrics.position;
        EXPECT_FALSE(plan.badge);
    }
    ItemMetrics narrow = item(0);
    narrow.label = QSizeF(90, 12);
    EXPECT_EQ(drawPlan(narrow, R, false, false).label->x(), 105);
    // An image taller than R fills R.
    ItemMetrics tall = item(1);
    tall.currentImage = QSizeF(24, 60);
    EXPECT_EQ(drawPlan(tall, R, false, false).image, QRectF(105, 0, 80, 48));
    EXPECT_EQ(drawPlan(item(5), R, false, false).icoFrame, R);
    EXPECT_FALSE(drawPlan(item(5, false), R, false, true).icoFrame);
}

TEST(ToolBarGeometry, BadgeRules)
{
    // Radius min(5, width / 10); its top 2r below the top of R.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 40, 48), {}), QRectF(30, 32, 8, 8));
    EXPECT_EQ(badgeRect(QRectF(0, 0, 120, 48), {}), QRectF(107, 28, 10, 10));
    // Leaning on an image with room beside it: over the image's upper right corner; else at R's edge.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 120, 48), QRectF(50, 10, 20, 20)).x(), 63);
    EXPECT_EQ(badgeRect(QRectF(0, 0, 40, 48), QRectF(3, 10, 34, 20)).x(), 34);
    // Every position draws it, a position-1 item without an image too.
    EXPECT_EQ(drawPlan(item(1, false), QRectF(0, 0, 25, 25), true, false).badge, badgeRect(QRectF(0, 0, 25, 25), {}));
    EXPECT_EQ(drawPlan(item(2), QRectF(0, 0, 120, 48), true, false).badge,
              badgeRect(QRectF(0, 0, 120, 48), QRectF(5, 15, 24, 18)));
}

TEST(ToolBarGeometry, LayoutWithFixedSizeSpacingAndHiddenItems)
{
    const QList<LayoutItem> three{{true, {40, 30}}, {true, {50, 30}}, {true, {60, 30}}};
    LayoutParameters p;
    p.horizontal = true;
    p.fixedItemSize = QSizeF(120, 48);
    p.barSize = QSizeF(600, 48);
    const struct {
        qreal space;
        QList<qreal> xs;
    } spacings[] = {{0, {0, 120, 240}}, {2, {0, 122, 244}}};
    for (const auto& spacing : spacings) {
        p.itemSpace = spacing.space;
        const QList<QRectF> frames = layoutFrames(three, 100, p);
        ASSERT_EQ(frames.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(frames.at(i), QRectF(spacing.xs.at(i), 0, 120, 48)) << spacing.space << " " << i;
        }
    }
    EXPECT_EQ(contentExtent(three, 100, p), QSize(366, 48));
    EXPECT_EQ(layoutFrames(three, 2, p).size(), 2);

    // A hidden item keeps its index as a zero rectangle at the current point and is never hit.
    p.itemSpace = 0;
    const QList<LayoutItem> hidden{{true, {}}, {false, {}}, {true, {}}};
    const QList<QRectF> frames = layoutFrames(hidden, 100, p);
    EXPECT_EQ(frames, (QList<QRectF>{QRectF(0, 0, 120, 48), QRectF(120, 0, 0, 0), QRectF(120, 0, 120, 48)}));
    EXPECT_EQ(hitIndex(frames, QPointF(120, 0), 100), 2);
    EXPECT_EQ(hitIndex(frames, QPointF(119.5, 47.5), 100), 0);
    EXPECT_EQ(hitIndex(frames, QPointF(240, 10), 100), -1);
    EXPECT_EQ(hitIndex(frames, QPointF(130, 10), 2), -1); // found, but not below the shown count

    // Vertical: stacked down from the top, natural sizes, extent the sum of the shown heights.
    LayoutParameters v;
    v.barSize = QSizeF(100, 200);
    v.itemMoveUpPix = 30; // only horizontal bars move up
    EXPECT_EQ(layoutFrames(three, 100, v),
              (QList<QRectF>{QRectF(0, 170, 40, 30), QRectF(0, 140, 50, 30), QRectF(0, 110, 60, 30)}));
    EXPECT_EQ(contentExtent(three, 100, v), QSize(100, 90));
    p.itemMoveUpPix = 6;
    EXPECT_EQ(layoutFrames(three, 1, p).at(0).y(), 6);
}
