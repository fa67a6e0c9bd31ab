/*
 * Converts between QColor and a plain component list, with an empty optional on one side and an
 * invalid QColor on the other standing for no colour. Going to grey drops the hue, so the way back
 * gives equal red, green and blue.
 */
#include "Foundation/CocoaAdditions/NSColor+CGCColor.h"

namespace NSColorCGCColor {

std::optional<CGCColor> CGColor(const QColor& color, CGCColor::Space space)
{
    if (!color.isValid()) {
        return std::nullopt;
    }
    const QColor rgb = color.toRgb();
    // Pure red (1, 0, 0) gives white 0.299; the weights add up to 1, so full white stays 1.
    if (space == CGCColor::Space::Gray) {
        // Luminance weights of the grey conversion most colour tools use.
        const double white = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
        return CGCColor{space, {white, rgb.alphaF()}};
    }
    return CGCColor{space, {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}};
}

QColor colorWithCGColor(const std::optional<CGCColor>& value)
{
    if (!value) {
        return {};
    }
    const QList<double>& c = value->components;
    // The size is checked before indexing; surplus components are ignored.
    if (value->space == CGCColor::Space::Gray && c.size() >= 2) {
        return QColor::fromRgbF(float(c[0]), float(c[0]), float(c[0]), float(c[1]));
    }
    if (value->space == CGCColor::Space::RGB && c.size() >= 4) {
        return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    }
    return {};
}

} // namespace NSColorCGCColor
