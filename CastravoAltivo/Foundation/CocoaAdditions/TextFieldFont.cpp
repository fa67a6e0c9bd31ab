/*
 * Gives a widget the application font at a size rounded to whole pixels; a null widget or
 * non-positive size changes nothing.
 */
#include "Foundation/CocoaAdditions/TextFieldFont.h"

#include <QApplication>
#include <QWidget>

namespace TextFieldFont {

void systemFontOfSize(QWidget* field, float size)
{
    if (!field || size <= 0) {
        return;
    }
    QFont font = QApplication::font();
    font.setPixelSize(qRound(size));
    field->setFont(font);
}

} // namespace TextFieldFont
