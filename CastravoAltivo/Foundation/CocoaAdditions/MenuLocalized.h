#pragma once

class QMenu;

// Localising menus built in code. GUI thread.
namespace MenuLocalized {

// The context of the default strings table.
inline constexpr const char* kDefaultStringsTable = "Localizable";

// Replaces the menu's title and every item's text by its translation in the default table (the
// text itself when there is none), and does the same for every submenu.
void localized(QMenu* menu);

} // namespace MenuLocalized
