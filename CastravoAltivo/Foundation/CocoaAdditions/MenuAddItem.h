#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;

// Filling menus with tagged items. The tag is the action's data (an int). GUI thread.
namespace MenuAddItem {

// Appends an item with the title and tag, no action and no shortcut; the menu owns it.
QAction* addItemWithTitle(QMenu* menu, const QString& title, int tag);
// The same, calling `action` with the item as sender when it is triggered, while `target` lives
// (not owned; null means no target is needed).
QAction* addItemWithTitle(QMenu* menu, const QString& title, int tag, std::function<void(QObject* sender)> action,
                          QObject* target);

} // namespace MenuAddItem
