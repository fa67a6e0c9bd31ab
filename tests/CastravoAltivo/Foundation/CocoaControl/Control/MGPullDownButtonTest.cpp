/*
 * Checks the pull-down button as a list with one selected item, then as a widget that opens its
 * menu on a click, then the preset names and layout of its cell, and last the menu theme and the
 * combo box. The long list test is one sequence on a single button, where each check depends on
 * the steps before it. A delegate writes down the title at each notice, so the final log shows
 * which steps changed the title and which were silent.
 */
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Control/CMMenu+Theme.h"
#include "Foundation/CocoaControl/Control/KnobOnlyScroller.h"
#include "Foundation/CocoaControl/Control/MGComboBoxCell.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the title back from the button while the notice is being delivered, so the log also proves
// that the new title is already in place by then. The button pointer has to be set before the
// first notice, because the handler compares it with the sender and reads through it.
struct TitleLog : MGPullDownButtonDelegate {
    QStringList titles;
    MGPullDownButton* button = nullptr;
    void titleDidChange(const Notification& notification) override
    {
        EXPECT_EQ(notification.name, PullDownButtonTitleDidChangeNotification);
        EXPECT_EQ(notification.object, NotificationCenter::objectRef(button));
        titles.append(button->title());
    }
};

// Tags count up from 10, so a tag cannot be mistaken for an index: the first item has index 0 and
// tag 10. Titles may repeat, which the list test uses.
std::shared_ptr<CMMenu> menuOf(const QStringList& titles)
{
    auto menu = std::make_shared<CMMenu>();
    int tag = 10;
    for (const QString& title : titles) {
        auto item = CMMenuItem::menuItemWithTitle(title);
        item->setTag(tag++);
        menu->addItem(item);
    }
    return menu;
}

} // namespace

TEST(MGPullDownButton, ListSemanticsAndTitleNotices)
{
    MGPullDownButton button;
    TitleLog log;
    log.button = &button;
    button.setDelegate(&log);

    // An empty menu has nothing to select, and the title stays empty as before, so no notice is
    // sent.
    button.setCmmenu(std::make_shared<CMMenu>());
    EXPECT_EQ(button.selectedItem(), nullptr);
    EXPECT_EQ(button.title(), QString());
    EXPECT_TRUE(log.titles.isEmpty());

    auto menu = menuOf({QStringLiteral("MP4"), QStringLiteral("MKV"), QStringLiteral("MP4")});
    // Setting a menu makes the button its owner and selects the first item, with no separate
    // select call.
    button.setCmmenu(menu);
    EXPECT_EQ(menu->owner(), &button);
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("MP4"));
    EXPECT_EQ(log.titles, QStringList{QStringLiteral("MP4")}); // from the empty title: told

    button.selectItemAtIndex(2); // another item with the same title: not told
    // The index is found by the item itself. A search by title would stop at the first "MP4" and
    // answer 0.
    EXPECT_EQ(button.indexOfSelectedItem(), 2);
    EXPECT_EQ(log.titles.size(), 1);

    button.selectItemAtIndex(3); // past the end: no selection, empty title
    EXPECT_EQ(button.selectedItem(), nullptr);
    EXPECT_EQ(button.title(), QString());
    // With nothing selected, the index and the tag both answer the same not-found value.
    EXPECT_EQ(button.indexOfSelectedItem(), MGPullDownNotFound);
    EXPECT_EQ(button.selectedTag(), MGPullDownNotFound);

    button.selectItemWithTitle(QStringLiteral("MKV"));
    const auto stranger = CMMenuItem::menuItemWithTitle(QStringLiteral("AVI"));
    button.selectItem(stranger.get()); // an item of another menu: nothing
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("MKV"));
    EXPECT_EQ(button.indexOfItem(stranger.get()), MGPullDownNotFound);
    EXPECT_EQ(button.indexOfItemWithTitle(QString()), MGPullDownNotFound);
    EXPECT_EQ(button.itemTitleAtIndex(-1), QString());

    // A separator picked in the menu keeps the selection.
    const auto separator = CMMenuItem::separatorItem();
    menu->addItem(separator);
    // The handler is called directly, with no menu open. The separator was added to the menu
    // first, so it is refused for being a separator and not for being a stranger to the menu.
    button.onCMMenuItemPerformAction(separator.get());
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("MKV"));

    // Removing the selected item's title removes it, the selection stays.
    button.removeItemWithTitle(QStringLiteral("MKV"));
    // The empty third title belongs to the separator, which counts as an item of the list.
    EXPECT_EQ(button.itemTitles(), (QStringList{QStringLiteral("MP4"), QStringLiteral("MP4"), QString()}));
    // The button keeps hold of the removed item, so its title can still be read although the menu
    // no longer lists it.
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("MKV"));

    EXPECT_TRUE(button.selectItemWithTag(10));
    EXPECT_EQ(button.indexOfSelectedItem(), 0);
    // A tag that is not found answers false and keeps the selection, unlike an index past the end,
    // which clears it.
    EXPECT_FALSE(button.selectItemWithTag(99));
    EXPECT_EQ(button.indexOfSelectedItem(), 0);
    // The four entries come from setting the menu, the index past the end, the selection by title
    // and the selection by tag. The repeated title, the stranger, the separator and the removal
    // left no entry.
    EXPECT_EQ(log.titles,
              (QStringList{QStringLiteral("MP4"), QString(), QStringLiteral("MKV"), QStringLiteral("MP4")}));

    // Unlike removing one item by title, removing all of them also drops the selection.
    button.removeAllItems();
    EXPECT_EQ(button.numberOfItems(), 0);
    EXPECT_EQ(button.selectedItem(), nullptr);
    EXPECT_EQ(button.lastItem(), nullptr);
}

// Without a menu, selecting by tag answers NO and keeps what was selected.
TEST(MGPullDownButton, SelectByTagWithoutMenuChangesNothing)
{
    MGPullDownButton button;
    const auto kept = CMMenuItem::menuItemWithTitle(QStringLiteral("Kept"));
    // setSelectedItem takes an item that is in no menu, whereas selectItem ignored one that was
    // not in the button's menu.
    button.setSelectedItem(kept);
    // Without a menu this lookup answers 0 and not MGPullDownNotFound, so 0 counts as a hit only
    // when a menu is set. The selection by tag on the next line answers false all the same.
    EXPECT_EQ(button.indexOfItemWithTag(5), 0);
    EXPECT_FALSE(button.selectItemWithTag(5));
    EXPECT_EQ(button.selectedItem(), kept);
    EXPECT_EQ(button.title(), QStringLiteral("Kept"));
    EXPECT_EQ(button.numberOfItems(), 0);
    button.addItemWithTitle(QStringLiteral("ignored"));
    EXPECT_EQ(button.itemArray().size(), 0);
}

TEST(MGPullDownButton, ClickOpensTheMenuBelowAndTheActionSeesTheNewSelection)
{
    QWidget window;
    window.resize(300, 200);
    // The button is declared after its parent window so that it is destroyed first and leaves the
    // window's children. In the other order the window would try to delete an object that lives on
    // the stack.
    MGPullDownButton button(&window);
    button.setGeometry(20, 30, 160, 24);
    auto menu = menuOf({QStringLiteral("Movies"), QStringLiteral("Desktop")});
    QString seen;
    // Reads the selection from inside the action, so the test fails if the item's action runs
    // before the button has taken over the new item.
    menu->itemAtIndex(1)->setAction([&](CMMenuItem*) { seen = button.titleOfSelectedItem(); });
    button.setCmmenu(menu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(50, 12));
    QMenu* shown = menu->qmenu();
    ASSERT_TRUE(shown);
    // The item's rectangle is used for the next click, so the menu has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    // The button is 24 high, so the menu's top left corner sits at the button's bottom left, and
    // the menu is at least as wide as the button's 160.
    EXPECT_EQ(shown->pos(), button.mapToGlobal(QPoint(0, 24)));
    EXPECT_GE(shown->width(), 160);
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(shown->actions().at(1)).center());
    EXPECT_EQ(seen, QStringLiteral("Desktop"));
    EXPECT_EQ(button.title(), QStringLiteral("Desktop"));

    // Disabled: no menu.
    menu->cancelTracking();
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_FALSE(menu->isOpen());
}

TEST(MGPullDownButtonCell, PresetTable)
{
    // An entry that still starts with "own" was left alone by the preset, and so was a draw mode
    // of 7 or an empty colour name, since a plain colour has no selector. Preset 1, for example,
    // changes the sheet and two icons and nothing else in the list, while 0 and 6 change nothing.
    const struct {
        int style;
        const char* names; // imageName, normal icon, highlight icon, 4 backgrounds, 4 arrows
        int drawMode;
        const char* colour;
    } rows[] = {
        {0, "own|own-icon|own-hi-icon|own-bg|own-hbg|own-pbg|own-dbg|own-arrow|own-harrow|own-parrow|own-darrow", 7,
         ""},
        {1,
         "DeviceSlice|device-186_|device-186189_|own-bg|own-hbg|own-pbg|own-dbg|own-arrow|own-harrow|own-parrow|own-"
         "darrow",
         7, ""},
        {2,
         "DeviceSlice|device-186184_|device-186190_|own-bg|own-hbg|own-pbg|own-dbg|own-arrow|own-harrow|own-parrow|own-"
         "darrow",
         7, ""},
        {3,
         "DeviceSlice|device-186185_|device-186191_|own-bg|own-hbg|own-pbg|own-dbg|own-arrow|own-harrow|own-parrow|own-"
         "darrow",
         7, ""},
        {4,
         "MainSlice|own-icon|own-hi-icon|Slice-picture-613_|Slice-picture-613_|Slice-picture-615_|Slice-picture-613_|"
         "Slice-picture-296_|Slice-picture-296_|Slice-PullDownArrow02|Slice-PullDownArrow03",
         2, "hBStrokeNormalTextColor"},
        {5,
         "own|own-icon|own-hi-icon|Screen-Recorder-152_|PullDownBtn_Hover|PullDownBtn_Hover|own-dbg|"
         "Screen-Recorder-154_|Screen-Recorder-154_|Screen-Recorder-154_|own-darrow",
         2, "hBStrokeNormalTextColor"},
        {6, "own|own-icon|own-hi-icon|own-bg|own-hbg|own-pbg|own-dbg|own-arrow|own-harrow|own-parrow|own-darrow", 7,
         ""},
    };
    for (const auto& row : rows) {
        MGPullDownButtonCell cell;
        cell.setImageName(QStringLiteral("own"));
        cell.setNormalIconSliceName(QStringLiteral("own-icon"));
        cell.setHoveredIconSliceName(QStringLiteral("own-hover-icon"));
        cell.setHighlightIconSliceName(QStringLiteral("own-hi-icon"));
        cell.setNormalBGImageSliceName(QStringLiteral("own-bg"));
        cell.setHoveredBGImageSliceName(QStringLiteral("own-hbg"));
        cell.setHighlightBGImageSliceName(QStringLiteral("own-pbg"));
        cell.setDisabledBGImageSliceName(QStringLiteral("own-dbg"));
        cell.setNormalArrowSliceName(QStringLiteral("own-arrow"));
        cell.setHoveredArrowSliceName(QStringLiteral("own-harrow"));
        cell.setHighlightArrowSliceName(QStringLiteral("own-parrow"));
        cell.setDisabledArrowSliceName(QStringLiteral("own-darrow"));
        cell.setDrawMode(7);
        cell.setTitleColor(ThemeColor::plainColor(Qt::green));
        // The preset is chosen last, after the cell's own values are stored. The other way round,
        // the setters could cover up what the preset brings.
        cell.setIconStyle(row.style);
        const QStringList names{cell.imageName(),
                                cell.normalIconSliceName(),
                                cell.highlightIconSliceName(),
                                cell.normalBGImageSliceName(),
                                cell.hoveredBGImageSliceName(),
                                cell.highlightBGImageSliceName(),
                                cell.disabledBGImageSliceName(),
                                cell.normalArrowSliceName(),
                                cell.hoveredArrowSliceName(),
                                cell.highlightArrowSliceName(),
                                cell.disabledArrowSliceName()};
        EXPECT_EQ(names.join(QLatin1Char('|')), QLatin1String(row.names)) << row.style;
        EXPECT_EQ(cell.drawMode(), row.drawMode) << row.style;
        EXPECT_EQ(cell.titleColor().themeColorSelector(), QLatin1String(row.colour)) << row.style;
        // The hovered icon is not part of the joined names. Preset 4 answers the normal icon's
        // name for it; the other presets keep the cell's own.
        EXPECT_EQ(cell.hoveredIconSliceName(),
                  row.style == 4 ? QStringLiteral("own-icon") : QStringLiteral("own-hover-icon"))
            << row.style;
    }
    // A new cell is preset 4, three-part drawing stored, with the arrow shown.
    MGPullDownButtonCell fresh;
    EXPECT_EQ(fresh.iconStyle(), 4);
    EXPECT_TRUE(fresh.showArrow());
    fresh.setIconStyle(0);
    // Preset 0 brings no draw mode, as its row above shows, so 1 is the value that a new cell
    // holds itself.
    EXPECT_EQ(fresh.drawMode(), 1);
    EXPECT_EQ(fresh.currentTitleColor(), ThemeColor::textFieldColor().color());
}

TEST(MGPullDownButtonCell, ComponentFrames)
{
    // Preset 0 with no slices: no icon and a zero arrow.
    MGPullDownButtonCell cell;
    cell.setIconStyle(0);
    const QRectF frame(0, 0, 200, 24);
    // 12 is the middle of the 24 high frame. With no slices both parts have zero size: the icon
    // sits at 8, and the arrow at 200 - 5 = 195.
    EXPECT_EQ(cell.frameForComponents(MGPullDownComponentIcon, frame), QRectF(8, 12, 0, 0));
    EXPECT_EQ(cell.frameForComponents(MGPullDownComponentArrow, frame), QRectF(195, 12, 0, 0));
    const QRectF title = cell.frameForComponents(MGPullDownComponentTitle, frame);
    EXPECT_EQ(title.x(), 10);
    // QRectF::right() is x plus width, so 195 - 2 = 193 holds exactly. Without the arrow the title
    // runs to 200 - 2 = 198.
    EXPECT_EQ(title.right(), 193); // 2 points before the arrow
    cell.setShowArrow(false);
    EXPECT_EQ(cell.frameForComponents(MGPullDownComponentTitle, frame).right(), 198);
    // A component number outside the known ones gives an empty rectangle.
    EXPECT_EQ(cell.frameForComponents(3, frame), QRectF());
}

TEST(CMMenuTheme, MenusTakeThePaletteAndFollowThemeChanges)
{
    // Starts from a blank appearance, so the palette colours below can only come from the
    // registration, which applies them at once and does not wait for a theme change.
    CMMenu::setDefaultAppearance(CMMenuAppearance());
    CMMenuTheme::registerThemeChangeNotifications();
    const CMMenuAppearance now = CMMenu::defaultAppearance();
    EXPECT_EQ(now.backgroundColor, ThemeColor::menuBackgroundColor().color());
    EXPECT_EQ(now.selectedItemColor, ThemeColor::memuSeleteItemColor().color());
    EXPECT_EQ(now.separatorColor, ThemeColor::menuSeparatorColor().color());

    // Blanked again, so that only the notice can bring the palette back. The check follows with no
    // turn of the event loop, so the observer has to run inside postNotification.
    CMMenu::setDefaultAppearance(CMMenuAppearance());
    NotificationCenter::defaultCenter().postNotification(kAppThemeDidChange);
    EXPECT_EQ(CMMenu::defaultAppearance(), CMMenuTheme::currentAppearance());
}

TEST(MGComboBoxCell, ListScrollsWithTheKnobOnlyScroller)
{
    MGComboBoxCell combo;
    EXPECT_TRUE(combo.isEditable());
    // Compares pointers: the list must use this very scroller as its scroll bar, not a second one
    // that looks the same.
    EXPECT_EQ(combo.view()->verticalScrollBar(), combo.listScroller());
    EXPECT_EQ(combo.listScroller()->backgroundColor().themeColorSelector(), QStringLiteral("metadataWndBGColor"));
    // The background and draw mode are those of preset 4, which a new pull-down cell starts with.
    EXPECT_EQ(combo.pullDownCell().currentBackgroundSliceName(), QStringLiteral("Slice-picture-613_"));
    EXPECT_EQ(combo.pullDownCell().drawMode(), 2);
}
