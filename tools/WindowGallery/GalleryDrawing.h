#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;
class QWidget;

// The gallery pages' shared drawing: a grey caption above each sample, and what a widget paints
// itself over a clear picture (no window ground behind it).
void galleryCaption(QPainter& painter, QPoint at, const QString& text);
QImage paintedPicture(QWidget& widget);
