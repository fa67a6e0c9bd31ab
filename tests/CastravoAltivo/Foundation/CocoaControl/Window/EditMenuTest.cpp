/*
 * Exercises hex colour parsing and a popup menu built in three ways: with a fixed size, around a
 * picture and around a view. Rows are added, their geometry is checked against the margins and row
 * heights, and the menu is then driven by simulated clicks, keys and a deactivation event. The big
 * test takes one menu through several rounds of opening and closing and counts the delegate's log
 * as it goes, so its later numbers depend on the earlier steps.
 */
#include "Foundation/CocoaControl/Window/EditMenu.h"
#include "Foundation/CocoaControl/Window/BoxView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts both notifications into one list, so their order is checked along with their number.
struct Closing : EditMenuDelegate {
    QStringList log;
    void editMenuWillOpen(EditMenu*) override { log.append(QStringLiteral("open")); }
    void editMenuWillClose(EditMenu*) override { log.append(QStringLiteral("close")); }
};

} // namespace

TEST(EditMenu, ColorWithHexString)
{
    const QColor f5f8fa = colorWithHexString(QStringLiteral("#f5f8fa"));
    // The same colour with a hash, with 0X and surrounding white space, and bare. The pairs f5, f8
    // and fa are 245, 248 and 250.
    for (const char* text : {"#f5f8fa", "  0XF5F8FA \n", "f5f8fa"}) {
        const QColor c = colorWithHexString(QLatin1String(text));
        EXPECT_EQ(c.red(), 245) << text;
        EXPECT_EQ(c.green(), 248) << text;
        EXPECT_EQ(c.blue(), 250) << text;
        EXPECT_EQ(c.alpha(), 255) << text;
    }
    EXPECT_EQ(f5f8fa.rgb(), QColor(245, 248, 250).rgb());
    // Three, no and seven digits are not six, and the answer is black with alpha 0, which differs
    // from the alpha 255 of a parsed colour.
    for (const char* text : {"#fff", "", "#1234567"}) {
        EXPECT_EQ(colorWithHexString(QLatin1String(text)), QColor(0, 0, 0, 0)) << text;
    }
    // A pair is read from its start: "1G" is 1, "G1" is 0.
    const QColor partial = colorWithHexString(QStringLiteral("1GG10A"));
    EXPECT_EQ(partial.red(), 1);
    EXPECT_EQ(partial.green(), 0);
    // The unreadable pair before it does no harm to this one: "0A" is still 10.
    EXPECT_EQ(partial.blue(), 10);
}

TEST(EditMenu, FixedSizeRowsArrangeAndScroll)
{
    auto menu = EditMenu::initWithSize(QSizeF(180, 200), true);
    EXPECT_EQ(menu->addItem(QString(), nullptr, {}), nullptr);
    for (int i = 0; i < 12; ++i) {
        menu->addItem(QStringLiteral("Row %1").arg(i), nullptr, {});
    }
    menu->arrangeFrame();
    // Twelve rows of 30 and a margin of 2 above and below: 360 + 4 = 364, taller than the 200 of
    // the menu, so it has to scroll.
    EXPECT_EQ(menu->rowContainer()->height(), 364);
    EXPECT_EQ(menu->menuItemAtIndex(0)->geometry(), QRect(1, 2, 178, 30));
    // 2 + 11 * 30 = 332.
    EXPECT_EQ(menu->menuItemAtIndex(11)->geometry().y(), 332);
    EXPECT_EQ(menu->scrollView()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(menu->menuItemAtIndex(12), nullptr);

    auto empty = EditMenu::initWithSize(QSizeF(180, 200), false);
    empty->arrangeFrame();
    // Without rows the container keeps the height of one, and 200 - 30 = 170 puts it at the
    // bottom.
    EXPECT_EQ(empty->rowContainer()->height(), 30);
    EXPECT_EQ(empty->rowContainer()->y(), 170); // at the content's bottom-left corner
}

TEST(EditMenu, ReleaseClosesThenSendsAndEscCloses)
{
    auto menu = EditMenu::initWithImage(QImage(), QSizeF(160, 120));
    Closing delegate;
    menu->setDelegate(&delegate);
    QStringList sent;
    // The action looks at the menu while it runs: were it called before the menu hides, the text
    // would end in " visible" and the later comparison would fail.
    EditMenuItem* open = menu->addItemWithTitle(QStringLiteral("Open"), nullptr, [&](EditMenuItem*) {
        sent.append(QStringLiteral("open") + (menu->isVisible() ? QStringLiteral(" visible") : QString()));
    });
    EXPECT_EQ(menu->addItemWithTitle(QString(), nullptr, {}), nullptr);
    menu->addSeparator();
    EditMenuItem* off =
        menu->addItemWithTitle(QStringLiteral("Off"), nullptr, [&](EditMenuItem*) { sent.append("off"); });
    off->setIsEnable(false);
    // Rows from the top: 4 points of margin, 30 each, the separator 1.
    EXPECT_EQ(open->geometry(), QRect(1, 4, 158, 30));
    // 4 of margin + 30 for the first row + 1 for the separator = 35.
    EXPECT_EQ(off->geometry().y(), 35);

    // The anchor is taken off the point: 500 - 20 = 480 and 400 - 10 = 390.
    EXPECT_EQ(EditMenu::popUpTopLeft(QPointF(500, 400), QPointF(20, 10)), QPoint(480, 390));
    menu->setAnchorPoint(QPointF(20, 10));
    menu->popUpAtPoint(QPointF(500, 400));
    EXPECT_EQ(menu->pos(), QPoint(480, 390));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    // A click on a disabled row sends nothing, yet closes the menu like any other.
    QTest::mouseClick(off, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(menu->isVisible());

    menu->popUpAtPoint(QPointF(500, 400));
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(sent, QStringList{QStringLiteral("open")}); // hidden before the action
    EXPECT_EQ(delegate.log, (QStringList{"open", "close", "open", "close"}));

    menu->popUpAtPoint(QPointF(500, 400));
    QTest::keyClick(menu.get(), Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    QTest::keyClick(menu.get(), Qt::Key_Escape); // hidden: nothing more
    // Three rounds of open and close make 6; the second Escape added no entry.
    EXPECT_EQ(delegate.log.size(), 6);

    // Losing activation closes this build, not the one around a view.
    menu->popUpAtPoint(QPointF(500, 400));
    // Sent by hand, so the result does not hang on the window manager. The same event serves both
    // menus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(menu.get(), &deactivate);
    EXPECT_FALSE(menu->isVisible());
    auto around = EditMenu::initWithView(new QWidget);
    around->popUpAtPoint(QPointF(10, 10));
    QCoreApplication::sendEvent(around.get(), &deactivate);
    EXPECT_TRUE(around->isVisible());
    EXPECT_EQ(EditMenu::initWithView(nullptr), nullptr);

    // removeAllItems keeps the row views; removeAllItemsView takes them away.
    menu->removeAllItems();
    EXPECT_EQ(menu->numberOfItems(), 0);
    // The item count is 0, but the row still has its parent, so pointers to rows outlive
    // removeAllItems.
    EXPECT_TRUE(open->parentWidget());
}
