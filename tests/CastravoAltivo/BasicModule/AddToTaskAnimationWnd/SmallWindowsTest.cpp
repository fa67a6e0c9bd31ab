/*
 * Checks small pieces of window behaviour: the path and lifetime of the fly-in animation, and the
 * title bars of simple and custom windows. Geometry is tested through static functions with exact
 * numbers, without showing a window. The overlay and the header are tested on live widgets, by
 * waiting on flight counts and by reading pixels from grabbed pictures. The theme manager is
 * shared, so the tests that build windows set the dark theme first instead of relying on what ran
 * before.
 */
#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "BasicModule/CustomWindow/CustomWindow.h"
#include "Foundation/CocoaControl/Window/CustomTitleBar.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "MainModule/AppEntry/QMSimpleHeaderView.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"

#include "support/TestWait.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

TEST(FlyIn, TheCurveLeavesSidewaysAndArrivesVertically)
{
    // Level centres: a straight line.
    for (qreal t : {0.0, 0.3, 0.7, 1.0}) {
        EXPECT_DOUBLE_EQ(AddToTaskAnimationWnd::flyPosition({10, 50}, {210, 50}, t).y(), 50.0);
    }
    // The target lies above the start, as y grows downwards. A straight line would move 2.9 across
    // and 3.8 up by t = 0.01, so the factor of 10 below rules it out.
    const QPointF start(10, 400);
    const QPointF end(300, 20);
    EXPECT_EQ(AddToTaskAnimationWnd::flyPosition(start, end, 0.0), start);
    EXPECT_EQ(AddToTaskAnimationWnd::flyPosition(start, end, 1.0), end);
    const QPointF early = AddToTaskAnimationWnd::flyPosition(start, end, 0.01) - start;
    EXPECT_GT(std::abs(early.x()), 10 * std::abs(early.y())); // sideways first
    const QPointF late = end - AddToTaskAnimationWnd::flyPosition(start, end, 0.99);
    EXPECT_GT(std::abs(late.y()), 10 * std::abs(late.x())); // then towards the target from below
}

TEST(FlyIn, TwoFlightsEachEndTheirOwnDisc)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QWidget main;
    main.resize(600, 400);
    // A child widget counts as visible only while its parent is shown, so the overlay's visibility
    // checks depend on this.
    main.show();
    AddToTaskAnimationWnd overlay(&main);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay.animateImage(QImage(), QRectF(20, 300, 40, 40), QRectF(500, 10, 60, 30));
    EXPECT_TRUE(overlay.isVisible());
    QElapsedTimer clock;
    clock.start();
    // The predicate never holds, so this is a plain 300 ms wait. It keeps the ends of the two
    // flights apart; started together, they could both end between two polls and a count of 1
    // would never be seen.
    TestWait::until([] { return false; }, 300);
    overlay.animateImage(QImage(), QRectF(100, 300, 40, 40), QRectF(500, 10, 60, 30));
    EXPECT_EQ(overlay.flightCount(), 2);
    ASSERT_TRUE(TestWait::until([&] { return overlay.flightCount() == 1; }, 3000));
    // The clock starts just after the first flight does, and the 50 ms of slack absorbs that and
    // timer rounding.
    EXPECT_GE(clock.elapsed(), AddToTaskAnimationWnd::kDurationMs - 50);
    EXPECT_TRUE(overlay.isVisible()); // the second still flies
    ASSERT_TRUE(TestWait::until([&] { return overlay.flightCount() == 0; }, 3000));
    EXPECT_FALSE(overlay.isVisible());
    // Compared with the parent's `rect()`, because a child's geometry is in its parent's
    // coordinates: origin 0,0 and 600 by 400.
    EXPECT_EQ(overlay.geometry(), main.rect());
}

TEST(SimpleWindow, TheHeaderCentresItsTitleClearOfTheButtons)
{
    // A title that fits is centred both ways: (400 - 60) / 2 = 170 and (28 - 16) / 2 = 6.
    const QRectF bar(0, 0, 400, 28);
    const QRectF shortTitle = QMSimpleHeaderView::titleRect(bar, QSizeF(60, 16));
    EXPECT_DOUBLE_EQ(shortTitle.left(), 170.0);
    EXPECT_DOUBLE_EQ(shortTitle.width(), 60.0);
    EXPECT_DOUBLE_EQ(shortTitle.top(), 6.0);
    // A title wider than the bar less 144 gets the room between the two clearances.
    const QRectF longTitle = QMSimpleHeaderView::titleRect(bar, QSizeF(390, 16));
    // The 144 is 72 on each side, so a 390 wide title is cut to 256 and starts at 72.
    EXPECT_DOUBLE_EQ(longTitle.left(), 72.0);
    EXPECT_DOUBLE_EQ(longTitle.width(), 400.0 - 144.0);
}

TEST(SimpleWindow, ColourAndStyle)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QMSimpleWindow titled;
    titled.resize(400, 200);
    titled.setWindowTitle(QStringLiteral("Media Browser"));
    ASSERT_TRUE(titled.headerView());
    titled.setTitleBarColor(ThemeColor::plainColor(QColor(200, 10, 10)));
    titled.show();
    QImage image = titled.headerView()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2), QColor(200, 10, 10));
    titled.setTitleBarColor(ThemeColor()); // none paints white
    // Grabbed again because the earlier picture is a snapshot. The pixel at x = 10 lies left of
    // the 72 clearance, so no title text can cover it.
    image = titled.headerView()->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));

    QMSimpleWindow plain(false);
    EXPECT_FALSE(plain.headerView());
    EXPECT_TRUE(plain.titleBar()->isHidden());

    // The flags passed in do not ask for a frameless window; the class has to add that itself.
    CustomWindow custom(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EXPECT_TRUE(custom.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(custom.testAttribute(Qt::WA_TranslucentBackground));
}
