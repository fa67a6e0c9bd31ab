#pragma once

#include <QString>

#include <cstdint>

class CMMenu;
class CMMenuItem;

// Filling themed menus with tagged items (the plain-menu counterpart is MenuAddItem). GUI thread.
namespace CMMenuAddItem {

// Appends an item with the title and tag, no action and no key equivalent; the menu keeps it.
CMMenuItem* addItemWithTitle(CMMenu& menu, const QString& title, int64_t tag);

} // namespace CMMenuAddItem
