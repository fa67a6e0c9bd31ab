#include "Foundation/CocoaControl/Cell/MGCheckBoxCell.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QRectF kNone(-1, -1, -1, -1);

TEST(MGCheckBoxCell, LayoutPerImagePosition)
{
    // Frame (10, 20, 100, 25), image 14 × 14: the halved differences 43 and 5.5 truncate.
    const QRectF frame(10, 20, 100, 25);
    const struct {
        int position;
        QRectF image, title;
    } rows[] = {
        {MGCellNoImage, kNone, frame},
        {MGCellImageOnly, {53, 25, 14, 14}, kNone},
        {MGCellImageLeft, {10, 25, 14, 14}, {25, 20, 85, 25}},
        {MGCellImageRight, {86, 25, 14, 14}, {10, 20, 85, 25}}, // x is the width less the image, not from fx
        {MGCellImageBelow, {53, 25, 14, 14}, frame},
        {7, {10, 25, 14, 14}, {25, 20, 85, 25}}, // above 4 reads as image left
    };
    for (const auto& row : rows) {
        const auto layout = MGCheckBoxCell::layout(row.position, frame, QSizeF(14, 14));
        EXPECT_EQ(layout.image.value_or(kNone), row.image) << row.position;
        EXPECT_EQ(layout.title.value_or(kNone), row.title) << row.position;
    }
}

TEST(MGCheckBoxCell, TitleInsetOnlyInFramesWiderThanFour)
{
    const struct {
        QRectF frame;
        QSizeF title;
        QRectF expected;
    } rows[] = {
        {{25, 20, 85, 25}, {40, 15}, {30, 25, 40, 15}}, // 2 in, then 3 more; centred
        {{0, 0, 5, 10}, {3, 4}, {5, 3, 3, 4}},
        {{0, 0, 4, 10}, {3, 4}, {3, 3, 3, 4}}, // 4 wide: not inset
        {{0, 0, 2, 10}, {0, 0}, {3, 5, 0, 0}}, // empty title: zero size at the point
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MGCheckBoxCell::titleRect(row.frame, row.title), row.expected) << row.frame.width();
    }
}

TEST(MGCheckBoxCell, DrawingFillsTheBackgroundAndElidesTheTitle)
{
    MGCheckBoxCell cell;
    QImage box(14, 14, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::green);
    cell.setNormalImageOffState(box);
    cell.setBackgroundColor(ThemeColor::plainColor(Qt::blue));
    cell.setTextColor(ThemeColor::plainColor(Qt::white));

    QImage canvas(60, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    QFont font;
    font.setPixelSize(12);
    ASSERT_TRUE(cell.drawWithFrame(painter, QRectF(0, 0, 60, 20), QStringLiteral("A very long title indeed"), font));
    const QRectF used =
        cell.drawTitle(painter, QStringLiteral("A very long title indeed"), font, QRectF(15, 0, 45, 20));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(7, 10), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(59, 0), QColor(Qt::blue));
    EXPECT_LE(used.right(), 60.0); // elided to the room left
    EXPECT_EQ(used.x(), 20.0);

    // No image for the state: the caller draws the platform's box; nothing is filled.
    cell.setState(5);
    QImage untouched(10, 10, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::black);
    QPainter second(&untouched);
    EXPECT_FALSE(cell.drawWithFrame(second, QRectF(0, 0, 10, 10), QStringLiteral("x"), font));
    second.end();
    EXPECT_EQ(untouched.pixelColor(5, 5), QColor(Qt::black));
}

} // namespace
