/*
 * These tests check the small widgets of the tool page one by one: the tile view with its text
 * layout and clicks, the level indicator, the window with a close hook, and the menu and theme
 * helpers. Text sizes and frames are computed by static functions and compared with exact numbers.
 * The interactive parts are driven by simulated mouse events or a timer, and callbacks, a delegate
 * or a signal spy count what comes out.
 */
#include "MainModule/ToolBox/ToolBoxItemView.h"

#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "MainModule/ToolBox/CustomLevelIndicator.h"
#include "MainModule/ToolBox/CustomLevelIndicatorDelegate.h"
#include "MainModule/ToolBox/FloatProgressView.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/ZRKBox+Theme.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ToolBoxItemView, TextSizesAndTheTitleShift)
{
    // Wider than the room: as wide as the room, one more line per whole width, plus 13.
    EXPECT_EQ(ToolBoxItemView::calcTextSize(QSizeF(250, 15), false, 100), QSizeF(100, 58));
    EXPECT_EQ(ToolBoxItemView::calcTextSize(QSizeF(80, 15), false, 100), QSizeF(80, 15));
    EXPECT_EQ(ToolBoxItemView::calcTextSize(QSizeF(0, 0), true, 100), QSizeF(0, 0));

    // A 90-point tile with a 48-point icon: the middle line is 55.
    const QSizeF tile(260, 90);
    const QSizeF icon(48, 48);
    // Taken off the tile's width are the left margin of 16, the icon, a gap of 10 and the right
    // margin of 16, which leaves 170.
    EXPECT_EQ(ToolBoxItemView::textWidth(tile, icon), 260 - 16 - 48 - 10 - 16);
    const auto unshifted = ToolBoxItemView::textFrames(tile, icon, QSizeF(150, 40), QSizeF(150, 20));
    // x is 16 + 48 + 10 = 74. With y counted upwards, the title starts 6 above the middle line of
    // 55, and the 20 high subtitle ends at that line, so it starts at 35.
    EXPECT_EQ(unshifted.title, QRectF(74, 61, 150, 40));
    EXPECT_EQ(unshifted.subTitle, QRectF(74, 35, 150, 20));
    // A 50-point title goes down 15, its subtitle 7.
    const auto shifted = ToolBoxItemView::textFrames(tile, icon, QSizeF(150, 50), QSizeF(150, 20));
    EXPECT_EQ(shifted.title.y(), 61 - 15);
    EXPECT_EQ(shifted.subTitle.y(), 35 - 7);
    // Without an icon the texts start at the left edge.
    EXPECT_EQ(ToolBoxItemView::textFrames(tile, QSizeF(), QSizeF(10, 10), QSizeF(10, 10)).title.x(), 0);
}

TEST(ToolBoxItemView, PointerStatesAndOneActionPerDoubleClick)
{
    QWidget window;
    window.resize(400, 200);
    auto* tile = new ToolBoxItemView(QRect(20, 20, 260, 90), &window);
    int sent = 0;
    QObject* sender = nullptr;
    tile->setTarget(&window);
    tile->setClickAction([&](QObject* from) {
        // The action receives the tile itself, although the target set above is the window.
        ++sent;
        sender = from;
    });
    window.show();
    QApplication::processEvents();

    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(tile->isPressed());
    // Pressed and entered are separate states; a press sent straight to the tile does not mark it
    // as entered.
    EXPECT_FALSE(tile->isEntered());
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_FALSE(tile->isPressed());
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sender, tile);

    // As the window system delivers it: the second press comes with a double click.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, tile->mapTo(&window, QPoint(30, 30)));
    EXPECT_EQ(sent, 2) << "the second click of a double click sends nothing";

    // Outside clickRect, or disabled: nothing.
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(30, 30));
    // The tile is 260 wide, so a release at x = 300 is outside it and cancels the click that began
    // inside.
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(300, 30));
    tile->setIsEnabled(false);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(sent, 2);
    EXPECT_FALSE(tile->isEnabled());
}

namespace {

struct CountingDelegate : CustomLevelIndicatorDelegate {
    QList<Notification> reports;
    // Keeps a copy of each notification, so that name and sender can be checked after the call has
    // ended.
    void levelIndicatorIntValueDidChange(const Notification& notification) override { reports << notification; }
};

} // namespace

TEST(ToolBoxWidgets, LevelIndicatorReportsChangesToItsDelegateOnly)
{
    CustomLevelIndicator indicator;
    indicator.resize(80, 16);
    CountingDelegate delegate;
    indicator.setDelegate(&delegate);
    bool posted = false;
    // Listens for the same notification name at the shared centre, to prove that the change goes
    // to the delegate and is not posted there as well.
    NotificationCenter::defaultCenter().addObserver(&posted, CustomLevelIndicator::kIntValueDidChangeNotification,
                                                    [&posted](const Notification&) { posted = true; });
    indicator.setIntValue(3);
    // The same value again is no change, so it must not be reported.
    indicator.setIntValue(3);
    ASSERT_EQ(delegate.reports.size(), 1);
    EXPECT_EQ(delegate.reports[0].name, QStringLiteral("IntValueDidChangeNotification"));
    EXPECT_EQ(delegate.reports[0].object.value<QObject*>(), &indicator);
    // A click on the fifth step rates five.
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(75, 8));
    EXPECT_EQ(indicator.intValue(), 5);
    EXPECT_EQ(delegate.reports.size(), 2);
    indicator.setIntValue(9); // clamped to 5: unchanged
    EXPECT_EQ(delegate.reports.size(), 2);
    EXPECT_FALSE(posted);
    // The observer refers to a local variable, so it has to be removed before the test returns.
    NotificationCenter::defaultCenter().removeObserver(&posted);
}

TEST(ToolBoxWidgets, ShouldCloseHookRefusesAndTheModalRunEndsAtTheClose)
{
    NSWindowEx window;
    bool allow = false;
    int asked = 0;
    window.setWindowShouldClose([&] {
        ++asked;
        return allow;
    });
    QSignalSpy willClose(&window, &NSWindowEx::windowWillClose);
    window.resize(300, 200); // a window without a size is not shown
    window.show();
    // The hook answers false, so the window stays open and windowWillClose is not sent.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(willClose.count(), 0);

    // Set up before runModal(), which blocks until the window closes; the timer fires inside that
    // run and is what ends it.
    QTimer::singleShot(50, &window, [&] {
        EXPECT_TRUE(window.isInModalRun());
        EXPECT_EQ(QApplication::activeModalWidget(), &window);
        allow = true;
        window.close();
    });
    window.runModal();
    // Asked once for the refused close and once for the allowed one; only the second sent
    // windowWillClose.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(willClose.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isInModalRun());
}

TEST(ToolBoxWidgets, MenuItemsCaptionsAndTheFloatBackground)
{
    CMMenu menu;
    CMMenuItem* item = CMMenuAddItem::addItemWithTitle(menu, QStringLiteral("English"), 7);
    ASSERT_EQ(menu.itemArray().size(), 1);
    // The helper returns a pointer to the very item that the menu's list holds, not to a copy, so
    // changes made through it reach the menu.
    EXPECT_EQ(menu.itemArray().constFirst().get(), item);
    EXPECT_EQ(item->title(), QStringLiteral("English"));
    EXPECT_EQ(item->tag(), 7);

    // Static captions take the caption colour; editable fields keep theirs.
    ZRKBox box;
    auto* caption = new QLabel(QStringLiteral("Name:"), &box);
    auto* editable = new QLineEdit(&box);
    // Read before the colour is applied, as the field's own colour depends on the palette in use.
    const QColor before = editable->palette().color(QPalette::Text);
    ZRKBoxTheme::applyLabelColor(&box);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), ThemeColor::color_B1B1B1().color());
    EXPECT_EQ(editable->palette().color(QPalette::Text), before);

    FloatProgressView panel;
    EXPECT_EQ(panel.imageArray().size(), 9) << "the float_bg picture is a resource";
}
