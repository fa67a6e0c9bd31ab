/*
 * Exercises the small views of the download module one at a time. The dock tile is rendered into
 * an image from a plain blue logo, and single pixels are compared with the expected colours within
 * a tolerance. The animation view runs on real time, so its checks depend on how the waits relate
 * to the cycle lengths. The remaining tests check pattern offsets, cell painting and hosting, and
 * the introduction's text and image.
 */
#include "DataModule/Download/View/DownloadCell.h"
#include "DataModule/Download/View/IntroduceViewCtrl.h"
#include "DataModule/Download/View/MGAnimationView.h"
#include "DataModule/Download/View/MTDockIconContentView.h"
#include "DataModule/Download/View/MTDownloadingOptionsView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage logo()
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // One flat colour, so a probed pixel that differs from it was painted by the badge.
    image.fill(QColor(20, 40, 200));
    return image;
}

// A point of the tile given in its bottom-left coordinates.
QColor at(const QImage& tile, double x, double y)
{
    // Images count rows from the top, so y is flipped: the badge centre (100.4, 27.6) truncates to
    // column 100 and row 127 - 27 = 100.
    return tile.pixelColor(int(x), tile.height() - 1 - int(y));
}

// Compares each colour channel separately and ignores alpha; the tolerance leaves room for
// rounding and blending.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

const QColor kGrey = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
const QColor kGreen = QColor::fromRgbF(0.59f, 0.85f, 0.45f);

} // namespace

TEST(MTDockIconContentView, CountZeroDrawsOnlyTheIcon)
{
    const QImage tile = MTDockIconContentView::renderTile(logo(), 0.75f, 0);
    EXPECT_EQ(tile.size(), QSize(128, 128));
    // The badge's centre (0.8 w − 2, 0.2 h + 2) shows the icon.
    EXPECT_TRUE(near(at(tile, 0.8 * 128 - 2, 0.2 * 128 + 2), QColor(20, 40, 200)));
    // Comparing whole images shows that the progress value has no effect anywhere on the tile
    // while the count is 0.
    EXPECT_EQ(MTDockIconContentView::renderTile(logo(), 0.0f, 0), tile);
}

TEST(MTDockIconContentView, PieCoversTheFinishedQuarterFromTwelveToThree)
{
    const QImage tile = MTDockIconContentView::renderTile(logo(), 0.25f, 3);
    const double cx = 0.8 * 128 - 2;
    const double cy = 0.2 * 128 + 2;
    // With r = 25.6, the probes at 0.45 r and 0.55 r lie about 0.71 r, or 18 pixels, from the
    // centre: well inside the disc, clear of its edge and of the quarter lines.
    const double r = 0.2 * 128;
    // Upper right quarter (12 to 3 o'clock) green, the other quarters grey; away from the text.
    EXPECT_TRUE(near(at(tile, cx + r * 0.45, cy + r * 0.55), kGreen));
    EXPECT_TRUE(near(at(tile, cx - r * 0.45, cy + r * 0.55), kGrey));
    EXPECT_TRUE(near(at(tile, cx - r * 0.45, cy - r * 0.55), kGrey));
    EXPECT_TRUE(near(at(tile, cx + r * 0.45, cy - r * 0.55), kGrey));
    // The icon stays outside the badge.
    EXPECT_TRUE(near(at(tile, 10, 118), QColor(20, 40, 200)));
    // The whole disc at 1.
    const QImage full = MTDockIconContentView::renderTile(logo(), 1.0f, 3);
    // The lower left quarter, grey at 0.25, must be green once the progress is 1.
    EXPECT_TRUE(near(at(full, cx - r * 0.45, cy - r * 0.55), kGreen));
}

TEST(MTDockIconContentView, LargeCountsReadNineNineNinePlus)
{
    // "999+" is wider than "3": more dark text pixels in the count's rectangle.
    const auto darkPixels = [](const QImage& tile) {
        int count = 0;
        for (int y = 0; y < tile.height(); ++y) {
            // Starts at column 76, near the badge's left edge at 100.4 - 25.6 = 74.8. The blue
            // icon has a lightness of (200 + 20) / 2 = 110, so it never counts as dark.
            for (int x = int(0.6 * 128); x < 128; ++x) {
                count += tile.pixelColor(x, y).lightness() < 60 ? 1 : 0;
            }
        }
        return count;
    };
    const QImage three = MTDockIconContentView::renderTile(logo(), 0.0f, 3);
    const QImage thousand = MTDockIconContentView::renderTile(logo(), 0.0f, 1000);
    const QImage nines = MTDockIconContentView::renderTile(logo(), 0.0f, 999);
    EXPECT_GT(darkPixels(thousand), darkPixels(three) * 2);
    EXPECT_NE(thousand, nines);
    // 999 is still written out and differs from 1000, whereas 1000 and 123456 must give the very
    // same image.
    EXPECT_EQ(thousand, MTDockIconContentView::renderTile(logo(), 0.0f, 123456));
}

TEST(MGAnimationView, StartRestartsAtTheFirstFrameAndHidingStops)
{
    MGAnimationView view;
    QList<QImage> frames;
    for (int i = 0; i < 4; ++i) {
        QImage frame(16, 16, QImage::Format_ARGB32);
        frame.fill(QColor(i * 60, 0, 0));
        frames << frame;
    }
    // The null image is dropped on assignment, hence four frames below although five are passed.
    frames << QImage();
    view.setAnimationImages(frames);
    EXPECT_EQ(view.animationImages().size(), 4);
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());
    view.show();
    view.startAnimationWithDuration(0.08, MGAnimationView::kForever);
    // With 80 ms shared by four frames, 60 ms falls past the first one and before the cycle wraps
    // round to frame 0.
    QTest::qWait(60);
    EXPECT_GT(view.currentFrame(), 0);
    view.startAnimation();
    // Read without running the event loop in between, so no timer tick can move the restarted
    // animation on.
    EXPECT_EQ(view.currentFrame(), 0);
    EXPECT_TRUE(view.isAnimating());
    view.hide();
    EXPECT_FALSE(view.isAnimating());
    // The 1 in place of kForever limits the run to one 40 ms cycle, so the view must be idle after
    // 120 ms.
    view.startAnimationWithDuration(0.04, 1);
    QTest::qWait(120);
    EXPECT_FALSE(view.isAnimating());
}

TEST(MTDownloadingOptionsView, TilesStayFixedToTheView)
{
    // The phase is the rectangle's origin modulo the tile size: for (13, 4) and an 8 x 20 tile, 13
    // mod 8 = 5 and 4 mod 20 = 4.
    EXPECT_EQ(MTDownloadingOptionsView::patternPhase(QRect(0, 0, 100, 20), QSize(8, 20)), QPoint(0, 0));
    // A repaint of part of the view continues the view's own tiling.
    EXPECT_EQ(MTDownloadingOptionsView::patternPhase(QRect(13, 4, 10, 10), QSize(8, 20)), QPoint(5, 4));
}

TEST(DownloadCell, PaintsTheSelectionOrTheListColourAndHostsOnce)
{
    QImage ground(10, 10, QImage::Format_ARGB32);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter painter(&ground);
        DownloadCell::drawWithFrame(painter, QRect(0, 0, 10, 5), true);
        DownloadCell::drawWithFrame(painter, QRect(0, 5, 10, 5), false);
    }
    EXPECT_EQ(ground.pixelColor(2, 2).rgb(), ThemeColor::tableViewSelete_Color().color().rgb());
    EXPECT_EQ(ground.pixelColor(2, 7).rgb(), ThemeColor::tableViewcommon_Color().color().rgb());

    QWidget table;
    QLabel row;
    DownloadCell cell;
    cell.setCellView(&row, &table);
    // Setting the same row again must leave it a child of the table, counted once.
    cell.setCellView(&row, &table);
    EXPECT_EQ(row.parentWidget(), &table);
    EXPECT_EQ(table.findChildren<QLabel*>().size(), 1);
    // A QWidget deletes the children it still has; row lives on the stack, so it leaves the table
    // before the test ends.
    row.setParent(nullptr);
}

TEST(IntroduceViewCtrl, ShowsHowToStart)
{
    IntroduceViewCtrl intro;
    EXPECT_EQ(intro.lblText2()->text(),
              QStringLiteral("Copy Video URL then click Paste URL button to start downloading"));
    // The picture is identified by the name stored in its "slice" property, not by its pixels.
    EXPECT_EQ(intro.img2()->property("slice").toString(), QStringLiteral("illustration-21_"));
}
