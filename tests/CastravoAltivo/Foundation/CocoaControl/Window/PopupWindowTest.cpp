/*
 * Drives three popup parts with simulated input: the fake menu mode of PopupWindow, the notched
 * outline of ATBorderView and the zoom of ATPopupWindow. The fixture opens a fake menu beside a
 * second window, and the tests count which events still reach either, since an open fake menu also
 * has to filter input meant for other windows. The zoom is run twice, once interrupted and once to
 * its end, and both times the window's frame and content must come back.
 */
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Foundation/CocoaControl/Window/ATBorderView.h"
#include "Foundation/CocoaControl/Window/ATPopupWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Counts what reaches it.
class Catcher : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int wheels = 0;
    int keys = 0;

protected:
    // The handlers neither ignore the event nor call the base class, so a press on the item is not
    // passed on to the menu, its parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class FakeMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        other.setGeometry(0, 0, 200, 200);
        // Shown before the menu opens, so the menu is the last to ask for activation and the
        // fixture can wait for it to become active.
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        menu.setGeometry(300, 0, 120, 80);
        // Owned by the menu as its child, so it needs no delete.
        item = new Catcher(&menu);
        item->setGeometry(0, 0, 120, 80);
        menu.beginFakeMenu();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    }
    // Also runs after tests in which the menu has already closed, so endFakeMenu has to accept a
    // menu that is not open.
    void TearDown() override { menu.endFakeMenu(); }

    Catcher other;
    PopupWindow menu;
    Catcher* item = nullptr;
};

} // namespace

TEST_F(FakeMenu, InsideClickReachesItsViewAndTheWheelIsIgnored)
{
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(item->presses, 1);
    // The wheel is swallowed over the menu's own view as well as over the other window, and unlike
    // a click outside it leaves the menu open.
    for (QWidget* target : {static_cast<QWidget*>(item), static_cast<QWidget*>(&other)}) {
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    EXPECT_EQ(item->wheels + other.wheels, 0);
    EXPECT_TRUE(menu.isFakeMenuOpen());
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(FakeMenu, OutsideClickClosesItAndNeverReachesTheOtherWindow)
{
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(other.presses, 0);
    EXPECT_FALSE(menu.isFakeMenuOpen());
    EXPECT_FALSE(menu.isVisible());
    // Closed, it filters nothing any more.
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(10, 10));
    // One press in all: this second click got through, the one that closed the menu did not.
    EXPECT_EQ(other.presses, 1);
}

TEST_F(FakeMenu, OutsideKeyAndDeactivationClose)
{
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_EQ(other.keys, 0);
    EXPECT_FALSE(menu.isFakeMenuOpen());

    // A closed menu can be started again; this round ends by activation moving away instead of by
    // input.
    menu.beginFakeMenu();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(menu.isFakeMenuOpen());
    EXPECT_FALSE(menu.isVisible());
}

TEST(ATBorderView, NotchRunsFortyToSixtyWithItsTipAtTheBottomMiddle)
{
    const QPolygonF notch = ATBorderView::notch(QRectF(0, 0, 100, 50));
    // The notch runs from 40 to 60 of the 100 wide view and is 10 high, with y counted upwards.
    // The body takes the rest: it starts at y 10 and is 50 - 10 = 40 high.
    EXPECT_EQ(notch, QPolygonF({QPointF(40, 10), QPointF(50, 0), QPointF(60, 10)}));
    EXPECT_EQ(ATBorderView::bodyRect(QRectF(0, 0, 100, 50)), QRectF(0, 10, 100, 40));

    ATBorderView view;
    view.resize(100, 50);
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Unflipped y 1 is the picture's second row from the bottom: only the notch's tip is there.
    EXPECT_EQ(picture.pixelColor(50, 48).alpha(), 255);
    // Inside the 40 to 60 base, yet empty: the notch's sides move 1 across for each 1 up, so at y
    // 1 it only reaches from 49 to 51.
    EXPECT_EQ(picture.pixelColor(42, 48).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(30, 48).alpha(), 0);
    // Picture row 20 is unflipped y 29, well inside the body.
    EXPECT_EQ(picture.pixelColor(30, 20), ThemeColor::tableViewcommon_Color().color());
}

TEST(ATPopupWindow, ZoomPutsContentFocusAndFrameBack)
{
    ATPopupWindow window;
    window.setGeometry(400, 300, 200, 100);
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    window.setContentView(content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    // Interrupted: everything back at once.
    window.popup();
    EXPECT_TRUE(window.isZooming());
    // Doubled about its centre: (500, 350) stays the middle while 200 by 100 becomes 400 by 200,
    // which leaves room for scales above 1.
    EXPECT_EQ(window.geometry(), QRect(300, 250, 400, 200));
    EXPECT_FALSE(content->isVisible());
    EXPECT_NEAR(window.currentScale(), 0.01, 1e-6);
    window.interruptZoom();
    EXPECT_FALSE(window.isZooming());
    EXPECT_EQ(window.geometry(), QRect(400, 300, 200, 100));
    EXPECT_TRUE(content->isVisible());
    // Hiding the content takes the focus from the field, so the window has to remember it and give
    // it back.
    EXPECT_EQ(window.focusWidget(), field);

    // Run to its end: past full size, under it, settled at 1.
    window.popup();
    qreal largest = 0;
    // Starts above any expected scale: if the zoom never passes 1.2, this stays 10 and the check
    // below 0.9 fails.
    qreal smallestAfter = 10;
    QElapsedTimer timer;
    timer.start();
    // The 3 second limit keeps a zoom that never finishes from hanging the test; the check after
    // the loop then reports it.
    while (window.isZooming() && timer.elapsed() < 3000) {
        QTest::qWait(5);
        largest = std::max(largest, window.currentScale());
        // Samples count only after the overshoot. Otherwise the tiny scales at the start, from
        // 0.01 on, would pass for the dip under full size.
        if (largest > 1.2) {
            smallestAfter = std::min(smallestAfter, window.currentScale());
        }
    }
    EXPECT_FALSE(window.isZooming());
    EXPECT_GT(largest, 1.15);
    EXPECT_LT(smallestAfter, 0.9);
    EXPECT_EQ(window.currentScale(), 1.0);
    EXPECT_EQ(window.geometry(), QRect(400, 300, 200, 100));
    EXPECT_TRUE(content->isVisible());

    // The second argument is the picture's height. At scale 0.5 the top edge shrinks from -25 to
    // -12.5 and is shifted by another -12.5 back to -25, while x 10 becomes 5.
    EXPECT_TRUE(ATPopupWindow::transformForScale(1, 50).isIdentity());
    // Scaled to a half, the picture's top edge (y -25 about its centre) stays where it was.
    EXPECT_EQ(ATPopupWindow::transformForScale(0.5, 50).map(QPointF(10, -25)), QPointF(5, -25));
}
