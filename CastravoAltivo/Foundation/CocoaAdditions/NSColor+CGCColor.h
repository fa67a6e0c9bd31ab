#pragma once

#include <QColor>
#include <QList>

#include <optional>

// A plain colour value for layer backgrounds and borders: a colour space and its components
// (grey: white and alpha; RGB: red, green, blue and alpha, each 0 to 1).
struct CGCColor {
    enum class Space { Gray, RGB };
    Space space = Space::RGB;
    QList<double> components;

    bool operator==(const CGCColor&) const = default;
};

namespace NSColorCGCColor {

// The value of `color` in `space`, with as many components as that space has; nothing for an
// invalid colour. Theme colours are RGB, the default.
std::optional<CGCColor> CGColor(const QColor& color, CGCColor::Space space = CGCColor::Space::RGB);
// The colour of `value`; an invalid colour for nothing or for a value with too few components.
QColor colorWithCGColor(const std::optional<CGCColor>& value);

} // namespace NSColorCGCColor
