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
