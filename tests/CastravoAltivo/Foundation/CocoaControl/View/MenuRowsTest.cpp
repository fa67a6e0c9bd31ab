/*
 * Checks the row arithmetic, colours and resizing of small menu and button widgets. Clicks and
 * moves are simulated at chosen heights, and the results are read from a delegate log, a counter
 * or the widget's own getters. The popup measures heights from the bottom, whereas Qt measures
 * from the top, so its positions pass through a conversion first.
 */
#include "Foundation/CocoaControl/View/MTArrowPopView.h"
#include "Foundation/CocoaControl/View/MTThreePartButton.h"
#include "Foundation/CocoaControl/View/MenuItemView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct RowLog : MTArrowPopViewDelegate {
    QList<QPair<int64_t, int64_t>> clicks;
    void popViewDidClickAtRow(MTArrowPopView*, int64_t row, int64_t type) override { clicks.append({row, type}); }
};

// A point at height `y` of the view's bottom-left coordinates.
QPoint atHeight(const QWidget& view, int y)
{
    // For the 80-high popup, height 20 becomes y = 60 in Qt's top-left coordinates.
    return QPoint(30, view.height() - y);
}

} // namespace

TEST(MTArrowPopView, RowBandsAndReportedRows)
{
    EXPECT_EQ(MTArrowPopView::rowAtHeight(20), 0);
    EXPECT_EQ(MTArrowPopView::rowAtHeight(36), 1); // the bands are 25 points: the bottom one ends at 36
    EXPECT_EQ(MTArrowPopView::rowAtHeight(5), 0);

    MTArrowPopView view(QString(), QString(), QString(), true);
    view.resize(260, 80);
    RowLog log;
    view.setDelegate(&log);
    view.setType(1);
    // New texts go in front of the older ones and the empty one is dropped, so three calls leave
    // two rows with the last text first.
    view.addOneRowString(QStringLiteral("Show downloaded file"));
    view.addOneRowString(QString());
    view.addOneRowString(QStringLiteral("Show converted file"));
    EXPECT_EQ(view.rowStrings(),
              (QStringList{QStringLiteral("Show converted file"), QStringLiteral("Show downloaded file")}));

    QTest::mouseClick(&view, Qt::LeftButton, {}, atHeight(view, 20));
    QTest::mouseClick(&view, Qt::LeftButton, {}, atHeight(view, 40));
    QTest::mouseClick(&view, Qt::LeftButton, {}, atHeight(view, 70));
    // The reported row is the index in rowStrings(), counted against the bands: height 20 is band
    // 0 but row 1, and height 40 is band 1 but row 0. Height 70 lies above both bands and reports
    // nothing. The second number is the type set above.
    EXPECT_EQ(log.clicks, (QList<QPair<int64_t, int64_t>>{{1, 1}, {0, 1}}));

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::mouseMove(&view, atHeight(view, 20));
    EXPECT_TRUE(view.isHovering());
    // Hovering counts bands from the bottom, so this is 0 where a click at the same height
    // reported row 1.
    EXPECT_EQ(view.hoveredRow(), 0);
    QTest::mouseMove(&view, atHeight(view, 70));
    EXPECT_FALSE(view.isHovering());

    // Without its three images the view is plain white; the first added text draws on top.
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(250, 2), QColor(Qt::white));
}

TEST(MenuItemView, ColoursIconsAndPress)
{
    MenuItemView row;
    row.resize(180, 30);
    int sent = 0;
    row.setSelector([&sent](MenuItemView*) { ++sent; });
    QImage icon(12, 12, QImage::Format_ARGB32);
    row.setIcon(icon);
    row.setTitle(QStringLiteral("Shutdown"));
    EXPECT_EQ(row.currentBackgroundColor(), ThemeColor::popWinBackgroundColor().color());
    // The 12-wide icon moves the title to 28; the row without an icon below has it at 16.
    EXPECT_EQ(row.titleRect().x(), 28);
    // No alternate icon: no icon while selected.
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(row.isSelected());
    EXPECT_TRUE(row.currentIcon().isNull());
    EXPECT_EQ(row.currentBackgroundColor(), ThemeColor::titleBarColor().color());

    MenuItemView off;
    off.setIsEnable(false);
    off.setSelector([&sent](MenuItemView*) { ++sent; });
    QTest::mouseClick(&off, Qt::LeftButton);
    // A disabled row still becomes selected on a click but does not call its selector, so the
    // shared counter stays at 1.
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(off.isSelected());
    EXPECT_EQ(off.currentBackgroundColor(), ThemeColor::backgroundColor().color());
    EXPECT_EQ(off.titleRect().x(), 16);
}

TEST(MTThreePartButton, ScaleToFitTitle)
{
    QWidget parent;
    const QString title = QStringLiteral("Download");
    MTThreePartButton probe(&parent);
    const qreal width = QFontMetricsF(probe.textFont()).horizontalAdvance(title) + 6;
    const struct {
        int orientation;
        // Orientation 0 keeps the left edge, 1 the centre and 2 the right edge. For a width of 70
        // the x values would be 50, 65 and 80. An unknown value such as 7 leaves the geometry
        // alone, yet the title is still replaced.
        qreal x;
    } rows[] = {{0, 50}, {1, 50 - (width - 100) / 2}, {2, 50 - (width - 100)}, {7, 50}};
    for (const auto& row : rows) {
        MTThreePartButton button(&parent);
        button.setGeometry(50, 10, 100, 30);
        button.scaleToFitTitle(title, row.orientation, 0); // no title yet: nothing
        EXPECT_EQ(button.geometry(), QRect(50, 10, 100, 30));
        button.setTitle(QStringLiteral("x"));
        button.scaleToFitTitle(title, row.orientation, 0);
        EXPECT_EQ(button.geometry().x(), qRound(row.x)) << row.orientation;
        EXPECT_EQ(button.geometry().width(), row.orientation == 7 ? 100 : qRound(width)) << row.orientation;
        EXPECT_EQ(button.text(), title);
    }
}
