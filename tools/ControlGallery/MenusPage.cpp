/*
 * Places sample controls at fixed coordinates on a 960 × 560 page, grabs the page, then opens two
 * menus and paints their pictures into the same image. The order matters: theme colours are
 * applied before the controls are made, the page is grabbed before the menus are changed and
 * opened, and the menus are grabbed before they are closed. The first pull-down is kept in a
 * variable because its menu is opened later. A QApplication must already exist.
 */
#include "MenusPage.h"

#include "Foundation/CocoaControl/Control/CMMenu+Theme.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/View/MTArrowPopView.h"
#include "Foundation/CocoaControl/View/MenuItemView.h"
#include "Foundation/CocoaControl/Window/EditMenu.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidget>

namespace {

// No layout manages the page, so the label is placed by hand; as a child of `parent` it is deleted
// with it.
QLabel* caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #b1b1b1"));
    label->move(x, y);
    return label;
}

// `tag` is the number by which renderMenusPage finds the item again to select, hover or badge it,
// so it must be unique within one bar.
std::shared_ptr<QVToolBarItem> moduleTab(const QString& id, const QString& label, int tag, const QString& icon)
{
    auto item = std::make_shared<QVToolBarItem>(id);
    item->setLabel(label);
    item->setTag(tag);
    item->setImagePosition(5);
    item->setImage(UIManager::sliceNamedInDevice(icon));
    item->setImageName(QStringLiteral("window"));
    // Hover and press share one slice, so these two states use the same picture.
    item->setHoverSliceName(QStringLiteral("window-352_"));
    item->setDownSliceName(QStringLiteral("window-352_"));
    item->setLabelColor(ThemeColor::commonTextColor());
    item->setSelectedLabelColor(ThemeColor::color_7B4DBC());
    return item;
}

// Builds a button with one menu item per title, in list order. The page owns the button, so
// callers may ignore the returned pointer; the menu is reached again through cmmenu().
MGPullDownButton* pullDown(QWidget* parent, int preset, const QStringList& titles, const QRect& frame)
{
    auto* button = new MGPullDownButton(parent);
    button->setIconStyle(preset);
    button->cell()->setImageName(QStringLiteral("MainSlice"));
    auto menu = std::make_shared<CMMenu>();
    for (const QString& title : titles) {
        menu->addItem(CMMenuItem::menuItemWithTitle(title));
    }
    button->setCmmenu(menu);
    button->setGeometry(frame);
    return button;
}

} // namespace

QImage renderMenusPage()
{
    CMMenuTheme::applyThemeColors();
    QWidget page;
    page.resize(960, 560);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    page.setPalette(palette);

    // The main window's module tabs: selected, hovered and badged.
    caption(&page, QStringLiteral("module tab bar: selected, hovered, badged"), 20, 10);
    auto* modules = new QVToolBar(&page);
    // Three items of 96 with two gaps of 4 take 296 points, so they fit in the width of 400.
    modules->setGeometry(20, 30, 400, 56);
    modules->setDirectionMode(ToolBarDirectionHorizontal);
    modules->setItemSize(QSizeF(96, 56));
    modules->setItemSpace(4);
    modules->addItem(moduleTab(QStringLiteral("convert"), QStringLiteral("Convert"), 0, QStringLiteral("device-186_")));
    modules->addItem(
        moduleTab(QStringLiteral("download"), QStringLiteral("Download"), 1, QStringLiteral("device-186184_")));
    modules->addItem(
        moduleTab(QStringLiteral("toolbox"), QStringLiteral("Toolbox"), 2, QStringLiteral("device-186185_")));
    modules->selectItemWithTag(0);
    // The looked-up items are used without a null check, so these tags must be among those added
    // above.
    modules->toolBarItemWithTag(1)->setMouseOver(true);
    modules->toolBarItemWithTag(2)->setNewOrHot(true);

    // The edit window's label-only tabs.
    caption(&page, QStringLiteral("label-only bar (120 x 48, no space)"), 20, 100);
    auto* labels = new QVToolBar(&page);
    // Five items of 120 without space fill the width of 600 exactly; a sixth would need a wider
    // bar.
    labels->setGeometry(20, 120, 600, 48);
    labels->setDirectionMode(ToolBarDirectionHorizontal);
    labels->setItemSize(QSizeF(120, 48));
    labels->setItemSpace(0);
    // Counts up with the titles, so "Crop" gets 0 and "Effect" 1, and selecting tag 1 below picks
    // "Effect".
    int tag = 0;
    for (const char* title : {"Crop", "Effect", "Watermark", "Subtitle", "Audio"}) {
        auto item = std::make_shared<QVToolBarItem>(QString::fromLatin1(title));
        item->setLabel(QString::fromLatin1(title));
        item->setTag(tag++);
        item->setImagePosition(0);
        item->setImageHorMargin(2);
        item->setLabelColor(ThemeColor::commonTextColor());
        item->setSelectedLabelColor(ThemeColor::color_7B4DBC());
        labels->addItem(item);
    }
    labels->selectItemWithTag(1);

    // Pull-downs.
    caption(&page, QStringLiteral("pull-downs: preset 4, preset 5, disabled"), 20, 185);
    MGPullDownButton* format = pullDown(&page, 4,
                                        {QStringLiteral("MP4 Video"), QStringLiteral("MKV Video"),
                                         QStringLiteral("MOV Video"), QStringLiteral("WebM Video")},
                                        QRect(20, 205, 180, 24));
    pullDown(&page, 5, {QStringLiteral("1920 x 1080")}, QRect(215, 205, 160, 24));
    pullDown(&page, 4, {QStringLiteral("Auto")}, QRect(390, 205, 140, 24))->setEnabled(false);

    // Split buttons.
    caption(&page, QStringLiteral("split buttons: at rest, hovered, pressed"), 560, 185);
    // The steps of 128 put the buttons at x = 560, 688 and 816. Each is 120 wide, which leaves
    // gaps of 8 and ends the last at 936, inside the page. Index 0 passes false for both flags and
    // so stays at rest.
    for (int i = 0; i < 3; ++i) {
        auto* split = new MGPopupButton(&page);
        split->setText(QStringLiteral("Add Files"));
        split->changeTextColor(ThemeColor::commonTextColor());
        split->setGeometry(560 + i * 128, 205, 120, 24);
        split->setLookState(i == 1, i == 2);
    }

    // The arrow pop view of the finished list.
    caption(&page, QStringLiteral("arrow pop view"), 560, 260);
    auto* pop = new MTArrowPopView(QStringLiteral("findlist_t"), QStringLiteral("findlist_m"),
                                   QStringLiteral("findlist_b"), true, &page);
    pop->setGeometry(560, 280, 260, 80);
    pop->addOneRowString(QStringLiteral("Show downloaded file"));
    pop->addOneRowString(QStringLiteral("Show converted file"));

    // The after-tasks rows.
    caption(&page, QStringLiteral("after-tasks rows"), 560, 380);
    const char* rows[] = {"Do nothing", "Shutdown", "Sleep", "Quit"};
    // The rows follow each other without a gap at y = 400, 430, 460 and 490, and the last ends at
    // 520. Row 1, "Shutdown", is the selected one.
    for (int i = 0; i < 4; ++i) {
        auto* row = new MenuItemView(&page);
        row->setGeometry(560, 400 + i * 30, 180, 30);
        row->setTitle(QString::fromLatin1(rows[i]));
        row->setIcon(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-72_")));
        row->setAlterIcon(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-74_")));
        row->setIsSelected(i == 1);
    }

    // These two captions belong to menus that are painted in later, each 20 points below its
    // caption. They must be made before the page is grabbed, or they would be missing from the
    // image.
    caption(&page, QStringLiteral("open themed menu"), 20, 240);
    caption(&page, QStringLiteral("edit menu"), 300, 260);

    page.show();
    QApplication::processEvents();
    QImage image = page.grab().toImage();

    // The open menu of the first pull-down, and the edit menu, are windows of their own.
    auto menu = format->cmmenu();
    // The separator goes in at index 3, between "MOV Video" and "WebM Video". Indexes 0 and 2 keep
    // their items, so "MP4 Video" gets the check state and "MOV Video" is disabled. The page
    // picture is already taken, so these changes don't reach the button in it.
    menu->insertItem(CMMenuItem::separatorItem(), 3);
    menu->itemAtIndex(2)->setEnabled(false);
    menu->itemAtIndex(0)->setState(CMMenuItem::OnState);
    // Makes the menu at least as wide as its button, here 180.
    menu->setMinimumWidth(format->width());
    // The position is of no account, since only the menu's picture is used. The following lines
    // rely on this call returning while the menu is still open.
    menu->popUpContextMenuAtLocation(QPointF(0, 0), nullptr);
    QApplication::processEvents();
    QMenu* shown = menu->qmenu();
    // Highlights the second entry without a pointer; the event pass after it lets the change take
    // effect before the grab.
    shown->setActiveAction(shown->actions().at(1));
    QApplication::processEvents();

    auto edit = EditMenu::initWithImage(QImage(), QSizeF(170, 140));
    // Each added item is returned, so its state is set in the same statement: one selected, one
    // under the pointer and one disabled.
    edit->addItemWithTitle(QStringLiteral("Rename"), nullptr, {})->setIsSelected(true);
    edit->addItemWithTitle(QStringLiteral("Copy path"), nullptr, {})->setPointerIn(true);
    edit->addSeparator();
    edit->addItemWithTitle(QStringLiteral("Delete"), nullptr, {})->setIsEnable(false);
    edit->popUpAtPoint(QPointF(0, 0));
    QApplication::processEvents();

    QPainter painter(&image);
    painter.drawImage(QPoint(20, 260), shown->grab().toImage());
    painter.drawImage(QPoint(300, 280), edit->grab().toImage());
    // Ends painting on the image before it is returned.
    painter.end();
    // The menus are closed only now, because their pictures had to be taken while they were open.
    menu->cancelTracking();
    edit->hideMenu();
    return image;
}
