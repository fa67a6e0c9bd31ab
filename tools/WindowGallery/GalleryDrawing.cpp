#include "GalleryDrawing.h"

#include "Foundation/CocoaAdditions/FontExtension.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace GalleryDrawing {

QImage grabbed(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

void caption(QPainter& painter, QPoint at, const QString& text)
{
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    painter.drawText(at, text);
}

} // namespace GalleryDrawing
