#pragma once

#include "Menvoy/CMMenu.h"

// Gives the themed menus the palette's seven menu colours. GUI thread.
namespace CMMenuTheme {

// The menu colours of the current theme.
CMMenuAppearance currentAppearance();
// Makes them the colours of every menu shown from now on.
void applyThemeColors();
// Applies them now and again on every "kAppThemeDidChange"; subscribes once per process.
void registerThemeChangeNotifications();

} // namespace CMMenuTheme
