/*
 * Builds a themed label with its font size in pixels. Font and palette are copied, changed and set
 * back, and the text colour is the one in force at creation.
 */
#include "MainModule/ToolBox/GIFMaker/GifMakerLabel.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QLabel>

namespace GifMakerLabel {

QLabel* textLabel(QWidget* parent, int pixelSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    label->setPalette(palette);
    return label;
}

} // namespace GifMakerLabel
