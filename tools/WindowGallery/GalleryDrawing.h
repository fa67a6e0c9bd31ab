#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>

class EncFormatMgr;
class QPainter;
class QWidget;

// The gallery pages' shared drawing: a grey caption above each sample, and what a widget paints
// itself over a clear picture (no window ground behind it).
void galleryCaption(QPainter& painter, QPoint at, const QString& text);
QImage paintedPicture(QWidget& widget);
// A window shown and grabbed with its frame's content.
QImage galleryShot(QWidget* window);
// Pictures side by side on the gallery's dark ground, each under its caption.
QImage galleryRow(const QList<QPair<QString, QImage>>& shots);

// The shipped format catalogue with its custom formats in `folder`; null (and a line on stderr)
// when it does not load.
EncFormatMgr* galleryFormatCatalogue(const QString& folder);
