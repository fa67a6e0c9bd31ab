/*
 * Runs the turning views and the covering HUD inside a real, active window, so that visibility,
 * stacking and keyboard focus behave as they do for a user. State is read after each start and
 * stop, and the HUD's layout is checked against worked-out rectangles. The views are children of
 * the fixture's window, which deletes them, so no test frees its own.
 */
#include "Foundation/CocoaControl/Control/CircleAnimationView.h"
#include "Foundation/CocoaControl/Control/CircleImageView.h"
#include "Foundation/CocoaControl/Control/SimpleHUDView.h"
#include "Foundation/CocoaControl/Control/SpinnerIndicator.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window has to be active before a test body runs: QApplication::focusWidget() answers null
// while no window of the program has the focus, and press() hands its result straight to QTest.
class BusyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Keys go where the keyboard focus is.
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    QWidget window;
};

TEST_F(BusyWindow, CircleImageViewTurnsOnceAndShowsAgainAfterAStop)
{
    auto* view = new CircleImageView(&window);
    view->setGeometry(10, 10, 40, 40);
    view->hide();
    view->startAnimating();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isAnimating());
    // The angle moves only while events are processed. qWaitFor() runs the event loop and returns
    // as soon as the condition holds, after 2 seconds at the latest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->angle() > 0; }, 2000));
    const qreal turned = view->angle();
    view->startAnimating(); // a second start keeps the one rotation
    EXPECT_GE(view->angle(), turned);

    view->stopAnimating();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->isAnimating());
    view->startAnimating();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isAnimating());
}

TEST_F(BusyWindow, CircleAnimationViewShowsTheCircleFromItsFirstStart)
{
    auto* view = new CircleAnimationView(&window);
    view->setGeometry(10, 10, 40, 40);
    EXPECT_FALSE(view->isCircleShown());
    view->startAnimating();
    EXPECT_TRUE(view->isCircleShown());
    EXPECT_TRUE(view->isAnimating());
    view->stopAnimating();
    EXPECT_TRUE(view->isVisible()); // hidesWhenStopped is off
    EXPECT_TRUE(view->isCircleShown());
    // Stopping also puts the rotation back to its start.
    EXPECT_EQ(view->angle(), 0);
    view->setHidesWhenStopped(true);
    view->startAnimating();
    view->stopAnimating();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(BusyWindow, HUDKeepsClicksAndKeysFromTheButtonUnderIt)
{
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    button->setGeometry(150, 130, 100, 30);
    button->show();
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    ASSERT_EQ(QApplication::focusWidget(), button);
    press(Qt::Key_Space);
    // Proves that the key reaches the button first; without this, the unchanged count further down
    // would say nothing about the cover.
    ASSERT_EQ(clicked.count(), 1); // reachable without the cover

    auto* hud = new SimpleHUDView(&window);
    hud->setGeometry(window.rect());
    hud->setTitle(QStringLiteral("Searching..."));
    EXPECT_FALSE(hud->titleLabel()->isVisible()); // shown only once busy
    hud->show();
    hud->startAnimation();
    EXPECT_TRUE(hud->titleLabel()->isVisible());
    EXPECT_TRUE(hud->progressIndicator()->isAnimating());
    EXPECT_TRUE(hud->progressIndicator()->isLightColor());

    // childAt() answers the topmost widget at the button's centre, so the click goes where a
    // user's click would land.
    QTest::mouseClick(window.childAt(200, 145), Qt::LeftButton, {}, QPoint(50, 15));
    press(Qt::Key_Space);
    // Tab tries to move the focus back to the button, and the Space after it would click the
    // button if that worked.
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_EQ(window.childAt(200, 145), hud);
    EXPECT_EQ(clicked.count(), 1);

    hud->stopAnimation();
    EXPECT_FALSE(hud->titleLabel()->isVisible());
    EXPECT_FALSE(hud->progressIndicator()->isVisible());
}

TEST_F(BusyWindow, HUDGeometry)
{
    auto* hud = new SimpleHUDView(&window);
    hud->setGeometry(0, 0, 300, 200);
    // The square is 128 wide and centred: (300 - 128) / 2 = 86 and (200 - 128) / 2 = 36. The
    // spinner of 32 follows the same rule with 134 and 84.
    EXPECT_EQ(hud->roundRect(), QRectF(86, 36, 128, 128));
    EXPECT_EQ(hud->progressIndicator()->geometry(), QRect(134, 84, 32, 32));
    hud->setTitle(QStringLiteral("x"));
    // 8 points under the spinner, inside the rounded square.
    EXPECT_EQ(hud->titleLabel()->geometry(), QRect(94, 124, 112, 40));
    // A title wider than the square wraps onto a second line that still fits.
    hud->setTitle(QStringLiteral("Searching video metadata\u2026"));
    EXPECT_TRUE(hud->titleLabel()->wordWrap());
    EXPECT_LE(hud->titleLabel()->heightForWidth(112), 40);
    EXPECT_GT(hud->titleLabel()->heightForWidth(112), hud->titleLabel()->fontMetrics().height());

    // Narrower than 256: no rounded square, and the title starts 8 in.
    hud->resize(200, 100);
    EXPECT_TRUE(hud->roundRect().isEmpty());
    EXPECT_EQ(hud->progressIndicator()->geometry(), QRect(84, 34, 32, 32)); // centred again
    hud->setTitle(QStringLiteral("x"));
    EXPECT_EQ(hud->titleLabel()->x(), 8);
    hud->setDrawRoundRect(true);
    const QImage drawn = hud->grab().toImage();
    // The centre and a corner have the same colour, so asking for the square does not bring it
    // back at this size.
    EXPECT_EQ(drawn.pixelColor(100, 50), drawn.pixelColor(5, 5)); // only the 20 % fill
}

} // namespace
