#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;
class QWidget;

// What the gallery pages share: a shown widget's picture and a caption above it.
namespace GalleryDrawing {

QImage grabbed(QWidget& widget);
void caption(QPainter& painter, QPoint at, const QString& text);

} // namespace GalleryDrawing
