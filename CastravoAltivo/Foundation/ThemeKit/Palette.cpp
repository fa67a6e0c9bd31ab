/*
 * Builds palette entries as closures that capture their numbers or name now and make the colour
 * when a theme asks for it. Only an alias uses the theme it is given: it goes back through
 * Theme::themeAsset(), so it may lead to another alias. A negative alpha means that the colour
 * keeps its own.
 */
#include "Foundation/ThemeKit/Palette.h"

#include "Foundation/ThemeKit/Theme.h"

namespace PaletteValue {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    // An invalid colour passes through untouched, so an alias to a missing name is still reported
    // as missing.
    if (alpha >= 0.0 && color.isValid()) {
        color.setAlphaF(float(alpha));
    }
    return color;
}

} // namespace

PaletteEntry rgb(int red, int green, int blue, double alpha)
{
    return [=](const Theme&) { return withAlpha(QColor(red, green, blue), alpha); };
}

PaletteEntry fractions(double red, double green, double blue)
{
    return [=](const Theme&) { return QColor::fromRgbF(float(red), float(green), float(blue)); };
}

PaletteEntry as(const char* name, double alpha)
{
    const QString other = QString::fromLatin1(name);
    return [other, alpha](const Theme& theme) { return withAlpha(theme.themeAsset(other).value<QColor>(), alpha); };
}

PaletteEntry system(SystemColor color, double alpha)
{
    return [=](const Theme&) { return withAlpha(systemColor(color), alpha); };
}

QColor systemColor(SystemColor color)
{
    switch (color) {
    case SystemColor::gridColor:
        return QColor(204, 204, 204);
    case SystemColor::clearColor:
        return QColor(0, 0, 0, 0);
    case SystemColor::blackColor:
        return QColor(0, 0, 0);
    case SystemColor::whiteColor:
    case SystemColor::selectedMenuItemTextColor:
        return QColor(255, 255, 255);
    }
    return QColor(0, 0, 0);
}

} // namespace PaletteValue
