#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <functional>

class Theme;

// A theme's palette: one entry per colour name, each computing a fresh colour for the theme
// that asks (so an alias follows the theme it is asked of).
using PaletteEntry = std::function<QColor(const Theme& theme)>;
using Palette = QHash<QString, PaletteEntry>;

// The platform colours a palette may name. They have fixed values here: no view follows the
// desktop's own appearance.
enum class SystemColor { gridColor, clearColor, blackColor, whiteColor, selectedMenuItemTextColor };

namespace PaletteValue {

// Integer device-RGB components out of 255.
PaletteEntry rgb(int red, int green, int blue, double alpha = 1.0);
// Components given directly as fractions of 1.
PaletteEntry fractions(double red, double green, double blue);
// The same theme's colour of another name, optionally with its alpha replaced.
PaletteEntry as(const char* name, double alpha = -1.0);
PaletteEntry system(SystemColor color, double alpha = -1.0);

QColor systemColor(SystemColor color);

} // namespace PaletteValue
