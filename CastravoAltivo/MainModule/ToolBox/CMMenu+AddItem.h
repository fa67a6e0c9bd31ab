#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class CMMenu;
class CMMenuItem;
class QObject;

// Filling themed menus with tagged items (the plain-menu counterpart is MenuAddItem). GUI thread.
namespace CMMenuAddItem {

// Appends an item with the title and tag, no action and no key equivalent; the menu keeps it.
CMMenuItem* addItemWithTitle(CMMenu& menu, const QString& title, int64_t tag);
// Appends an item with the title that runs `action` for `target` (the menu rules ask the target).
CMMenuItem* addActionItem(CMMenu& menu, const QString& title, QObject* target, std::function<void()> action);

} // namespace CMMenuAddItem
