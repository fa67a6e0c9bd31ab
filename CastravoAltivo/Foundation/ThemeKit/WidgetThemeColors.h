#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

class QWidget;

// Plain Qt widgets (labels, fields, dialogs) in theme colours: the colour's current value goes
// into the widget's palette. GUI thread; call again after a theme change.
namespace WidgetThemeColors {

// The text of labels, fields and buttons.
void setTextColor(QWidget* widget, const ThemeColor& color);
// The widget's filled background (a dialog, a field's base).
void setBackgroundColor(QWidget* widget, const ThemeColor& color);

} // namespace WidgetThemeColors
