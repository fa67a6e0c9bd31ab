#pragma once

// Makes the application's selection colour (the palette's highlight) the theme accent
// `color_7B4DBC`, and keeps it so across theme changes. Installed once, when theme colours are
// first used; the palette is set on the GUI thread.
namespace ColorHookSystemColor {

void install();
// Sets the highlight from the current theme now. GUI thread only.
void applySelectionColor();
// Gives the windows and menus Qt builds itself (file dialogs, the menu bar's menus, a text field's
// own context menu: every QFileDialog and QMenu) the theme's colours instead of the platform's
// light ones; followed on every theme change once installed. GUI thread only.
void applyStandardWidgetPalettes();

} // namespace ColorHookSystemColor
