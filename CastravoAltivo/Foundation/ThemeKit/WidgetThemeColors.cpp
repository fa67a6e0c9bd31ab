/*
 * Writes a colour's present value into a widget's palette, beginning from the palette it already
 * has so that other roles keep their colours.
 */
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include <QPalette>
#include <QWidget>

namespace WidgetThemeColors {

void setTextColor(QWidget* widget, const ThemeColor& color)
{
    if (!widget) {
        return;
    }
    QPalette palette = widget->palette();
    const QColor value = color.color();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, value);
        palette.setColor(QPalette::Inactive, role, value);
        QColor disabled = value;
        // Replaces the colour's own alpha instead of scaling it: 1.0 and 0.2 both become 0.5 when
        // disabled.
        disabled.setAlphaF(0.5f);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    widget->setPalette(palette);
}

void setBackgroundColor(QWidget* widget, const ThemeColor& color)
{
    if (!widget) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color.color());
    palette.setColor(QPalette::Base, color.color());
    widget->setPalette(palette);
    // Without this a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

} // namespace WidgetThemeColors
