/*
 * Both helpers build an item, append it to the menu and return a plain pointer that does not keep
 * the item alive.
 */
#include "MainModule/ToolBox/CMMenu+AddItem.h"

#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"

CMMenuItem* CMMenuAddItem::addItemWithTitle(CMMenu& menu, const QString& title, int64_t tag)
{
    const auto item = CMMenuItem::menuItemWithTitle(title);
    item->setTag(tag);
    menu.addItem(item);
    return item.get();
}

CMMenuItem* CMMenuAddItem::addActionItem(CMMenu& menu, const QString& title, QObject* target,
                                         std::function<void()> action)
{
    // The wrapper drops the item argument; `action` must not be empty, or choosing the item
    // throws.
    const auto item = CMMenuItem::menuItemWithTitle(title, [action = std::move(action)](CMMenuItem*) { action(); });
    item->setTarget(target);
    menu.addItem(item);
    return item.get();
}
