/*
 * Checks an image cell's mouse tracking and drawing without a real widget, by calling its methods
 * with a frame and points. Tracking runs in a fixed order: start with the press, continue for each
 * move, stop with the release, and the click action runs at most once per path. Drawing goes to an
 * in-memory image whose pixels are then read back.
 */
#include "Foundation/CocoaControl/Cell/HLImageCell.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(HLImageCell, FiresOnReleaseOnlyWhenThePressPassedOverTheImage)
{
    const QRectF frame(0, 0, 100, 100); // the 70 × 70 image spans 15..85
    const QPointF outside(5, 5), over(50, 50), elsewhere(95, 95);
    // The press and the moves decide whether the action fires, while the release point is not
    // tested. A path that merely crosses the image therefore fires, and one that reaches it only
    // on release does not.
    const struct {
        const char* name;
        QList<QPointF> path; // press, moves..., release
        int fired;
    } rows[] = {
        {"click on the image", {over, over}, 1},
        {"outside throughout", {outside, elsewhere, elsewhere}, 0},
        {"crosses the image, released outside", {outside, over, elsewhere}, 1},
        {"starts on the image, released outside", {over, elsewhere, elsewhere}, 1},
        {"only the release is over the image", {outside, over}, 0},
    };
    for (const auto& row : rows) {
        HLImageCell cell;
        cell.setImageSize(QSizeF(70, 70));
        int fired = 0;
        cell.setClickAction([&](HLImageCell* sender) {
            EXPECT_EQ(sender, &cell);
            // The action runs while the cell still counts as pressed. The flag is cleared only
            // afterwards, as the check after stopTracking shows.
            EXPECT_TRUE(sender->mouseDown());
            ++fired;
        });
        cell.startTracking(row.path.first(), frame);
        // This covers only the points between press and release, so a two-point path sends no
        // move.
        for (qsizetype i = 1; i + 1 < row.path.size(); ++i) {
            cell.continueTracking(row.path[i], frame);
        }
        cell.stopTracking(row.path.last(), frame);
        EXPECT_EQ(fired, row.fired) << row.name;
        EXPECT_FALSE(cell.mouseDown()) << row.name;
    }
}

TEST(HLImageCell, DrawsCentredAtItsSizeAndNothingAtZeroSize)
{
    HLImageCell cell;
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    cell.setImage(picture);
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        cell.drawWithFrame(painter, QRectF(0, 0, 100, 100));
    }
    // No image size has been set yet, so it is zero and the canvas stays black even though a
    // picture is present.
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::black));
    cell.setImageSize(QSizeF(70, 70));
    {
        QPainter painter(&canvas);
        cell.drawWithFrame(painter, QRectF(0, 0, 100, 100));
    }
    // Centring gives (100 - 70) / 2 = 15. Red at (16, 16) shows the 10 × 10 picture stretched to
    // the full 70, and (13, 50) lies just outside.
    EXPECT_EQ(canvas.pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(13, 50), QColor(Qt::black));
    EXPECT_EQ(cell.imageRect(QRectF(0, 0, 100, 100)), QRectF(15, 15, 70, 70));
}

} // namespace
