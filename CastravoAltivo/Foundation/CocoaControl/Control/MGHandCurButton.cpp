/*
 * Narrows the clickable area to a strip measured afresh from the current text and icon on each hit
 * test.
 */
#include "Foundation/CocoaControl/Control/MGHandCurButton.h"

#include <QFontMetrics>

MGHandCurButton::MGHandCurButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QRect MGHandCurButton::contentStrip() const
{
    int content = QFontMetrics(font()).horizontalAdvance(text());
    if (!icon().isNull()) {
        content += iconSize().width() + (text().isEmpty() ? 0 : 4);
    }
    // A title 40 wide with an icon 16 wide gives 40 + 16 + 4 + 8 = 68.
    const int w = content + 8;
    return QRect(width() - w, 0, w, height());
}

bool MGHandCurButton::hitButton(const QPoint& pos) const
{
    return contentStrip().contains(pos);
}
