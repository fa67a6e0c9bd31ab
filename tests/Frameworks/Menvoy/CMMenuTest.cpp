/*
 * Checks a menu model from its plain item list to the QMenu it shows. The first two tests need no
 * window: they edit the list, look items up and pick one in code. The others pop the menu up over
 * a small QWidget, wait until the QMenu is exposed, then read its QActions, and two of them click
 * on it. A pick runs from the clicked QAction to the menu's owner and then to the item's own
 * action. Owner and actions write to one shared log, so its order shows the order of the calls.
 */
#include "Menvoy/CMMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The log is borrowed and starts out null. It must be set before a pick, because the callback
// writes through it without a check.
struct RecordingOwner : CMMenuOwner {
    QStringList* log = nullptr;
    void onCMMenuItemPerformAction(CMMenuItem* item) override { log->append(QStringLiteral("owner:") + item->title()); }
};

// Refuses an item by its title and counts openings, so a test can tell that validation was asked
// for and that one popup gives one menuWillOpen.
struct RefusingDelegate : CMMenuDelegate {
    int opened = 0;
    bool validateCMMenuItem(CMMenuItem* item) override { return item->title() != QLatin1String("B"); }
    void menuWillOpen(CMMenu*) override { ++opened; }
};

// Compares the shown text exactly. The menu doubles each "&" in that text, so an item whose title
// holds one is not found by its plain title. The callers use the result without a null check and
// so must ask for a title that is there.
QAction* actionTitled(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

TEST(CMMenu, ListAndLookupsAnswerMinusOneForAbsentItems)
{
    CMMenu menu;
    auto a = CMMenuItem::menuItemWithTitle(QStringLiteral("A"));
    auto b = CMMenuItem::menuItemWithTitle(QStringLiteral("B"));
    b->setTag(7);
    menu.addItem(a);
    // A null item is ignored rather than stored, as the count of 3 below shows.
    menu.addItem(nullptr);
    // The list goes from A to B, A. Index 99 then puts the separator last, and index -1 drops X,
    // which leaves B, A, separator.
    menu.insertItem(b, 0);
    menu.insertItem(CMMenuItem::separatorItem(), 99); // past the end appends
    menu.insertItem(CMMenuItem::menuItemWithTitle(QStringLiteral("X")), -1);
    ASSERT_EQ(menu.numberOfItems(), 3);
    EXPECT_EQ(menu.itemAtIndex(0), b);
    EXPECT_EQ(menu.indexOfItem(a.get()), 1);
    EXPECT_EQ(menu.indexOfItemWithTitle(QStringLiteral("A")), 1);
    EXPECT_EQ(menu.indexOfItemWithTag(7), 0);
    EXPECT_TRUE(menu.itemAtIndex(2)->isSeparatorItem());

    // It has the same title as the stored A but is another object, so this shows that indexOfItem
    // goes by identity.
    const auto stranger = CMMenuItem::menuItemWithTitle(QStringLiteral("A"));
    EXPECT_EQ(menu.indexOfItem(stranger.get()), -1);
    EXPECT_EQ(menu.indexOfItem(nullptr), -1);
    EXPECT_EQ(menu.indexOfItemWithTitle(QStringLiteral("none")), -1);
    EXPECT_EQ(menu.indexOfItemWithTitle(QString()), -1); // the separator has no title to match
    EXPECT_EQ(menu.indexOfItemWithTag(99), -1);
    EXPECT_EQ(menu.itemAtIndex(-1), nullptr);
    EXPECT_EQ(menu.itemAtIndex(3), nullptr);
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("none")), nullptr);

    // Removing an item that is not in the list, or an index past the end, changes nothing.
    menu.removeItem(stranger.get());
    menu.removeItemAtIndex(5);
    EXPECT_EQ(menu.numberOfItems(), 3);
    menu.removeItem(b.get(), true);
    EXPECT_EQ(menu.itemAtIndex(0), a);
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0);
}

TEST(CMMenu, PickTellsTheOwnerBeforeTheActionAndSkipsDeadTargets)
{
    QStringList log;
    RecordingOwner owner;
    owner.log = &log;
    CMMenu menu;
    menu.setOwner(&owner);
    auto a = CMMenuItem::menuItemWithTitle(
        QStringLiteral("A"), [&log](CMMenuItem* sender) { log.append(QStringLiteral("action:") + sender->title()); });
    menu.addItem(a);
    menu.performActionForItem(a);
    EXPECT_EQ(log, (QStringList{QStringLiteral("owner:A"), QStringLiteral("action:A")}));

    // A target that has gone away receives nothing; the owner still hears of the pick.
    log.clear();
    auto target = std::make_unique<QObject>();
    a->setTarget(target.get());
    // The item is not told that its target is gone, and it still holds the action that logged
    // above. The pick has to notice the dead target by itself.
    target.reset();
    menu.performActionForItem(a);
    EXPECT_EQ(log, QStringList{QStringLiteral("owner:A")});
}

TEST(CMMenu, ShownMenuAsksTheDelegateAndPicksThroughQMenu)
{
    QStringList log;
    RecordingOwner owner;
    owner.log = &log;
    RefusingDelegate delegate;
    CMMenu menu;
    menu.setOwner(&owner);
    menu.setDelegate(&delegate);
    menu.setMinimumWidth(180);
    for (const char* title : {"A", "B", "C"}) {
        menu.addItem(CMMenuItem::menuItemWithTitle(QString::fromLatin1(title), [&log](CMMenuItem* sender) {
            log.append(QStringLiteral("action:") + sender->title());
        }));
    }
    // Index 2 is C only until the separator goes in at 1. After that the order is A, separator, B,
    // C, which the checks on the shown actions rely on.
    menu.itemAtIndex(2)->setState(CMMenuItem::OnState);
    menu.insertItem(CMMenuItem::separatorItem(), 1);

    QWidget view;
    view.resize(200, 100);
    view.show();
    menu.popUpContextMenuAtLocation(QPointF(10, 20), &view);
    // The popup call returns while the menu is still open. Size, position and clicks count only
    // once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.qmenu()));
    EXPECT_EQ(delegate.opened, 1);
    EXPECT_TRUE(menu.isOpen());
    QMenu* shown = menu.qmenu();
    EXPECT_GE(shown->width(), 180);
    // The location is given in the view's own coordinates, while a popup's position is global.
    EXPECT_EQ(shown->pos(), view.mapToGlobal(QPoint(10, 20)));
    ASSERT_EQ(shown->actions().size(), 4);
    EXPECT_TRUE(shown->actions().at(1)->isSeparator());
    EXPECT_FALSE(actionTitled(shown, QStringLiteral("B"))->isEnabled());
    EXPECT_TRUE(actionTitled(shown, QStringLiteral("C"))->isChecked());

    // A click on the greyed item does nothing; a click on C picks it and closes the menu.
    QTest::mouseClick(shown, Qt::LeftButton, {},
                      shown->actionGeometry(actionTitled(shown, QStringLiteral("B"))).center());
    EXPECT_TRUE(log.isEmpty());
    QTest::mouseClick(shown, Qt::LeftButton, {},
                      shown->actionGeometry(actionTitled(shown, QStringLiteral("C"))).center());
    // The click is handled before mouseClick returns, so the log can be read without running the
    // event loop.
    EXPECT_EQ(log, (QStringList{QStringLiteral("owner:C"), QStringLiteral("action:C")}));
    EXPECT_FALSE(menu.isOpen());
}

TEST(CMMenu, AMenuDestroyedByItsOwnItemsActionGoesAfterThePick)
{
    // The picked item's action destroys the menu while its QMenu is still sending the pick: the
    // QMenu goes once the event loop runs again. Run under valgrind too, by its own test.
    auto menu = std::make_unique<CMMenu>();
    int picks = 0;
    // The action holds the menu's pointer by reference, so the reset destroys the very menu that
    // owns the item being picked.
    menu->addItem(CMMenuItem::menuItemWithTitle(QStringLiteral("Close"), [&](CMMenuItem*) {
        ++picks;
        menu.reset();
    }));
    QWidget view;
    view.resize(200, 100);
    view.show();
    menu->popUpContextMenuAtLocation(QPointF(10, 20), &view);
    // Once the menu is destroyed it can't be asked for its QMenu. The QPointer turns null by
    // itself when the QMenu is deleted.
    QPointer<QMenu> shown = menu->qmenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.data()));
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(shown->actions().at(0)).center());
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(menu);
    // qWaitFor runs the event loop, which a deferred delete needs, and gives up after 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown.isNull(); }, 2000)) << "the QMenu is deleted later";
}

TEST(CMMenu, TitlesShowTheirAmpersandsAsTyped)
{
    CMMenu menu;
    for (const char* title : {"Rock & Roll", "Tom&Jerry.srt", "&&"}) {
        menu.addItem(CMMenuItem::menuItemWithTitle(QString::fromLatin1(title), {}));
    }
    QWidget view;
    view.resize(200, 100);
    view.show();
    menu.popUpContextMenuAtLocation(QPointF(0, 0), &view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.qmenu()));
    const QList<QAction*> actions = menu.qmenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    // Doubled, each "&" is a character: no mnemonic, no lost letter.
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Rock && Roll"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Tom&&Jerry.srt"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("&&&&"));
    // With a single "&" Qt would take the J as a shortcut and give Alt+J here.
    EXPECT_TRUE(QKeySequence::mnemonic(actions[1]->text()).isEmpty());
    // The doubling belongs to the QAction's text alone. The item keeps the title as it was given.
    EXPECT_EQ(menu.itemAtIndex(1)->title(), QStringLiteral("Tom&Jerry.srt"));
    // Closes the popup while the view it was opened over still exists, since the view is destroyed
    // before the menu.
    menu.cancelTracking();
}
