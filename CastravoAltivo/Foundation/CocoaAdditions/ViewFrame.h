#pragma once

#include <QPointF>
#include <QRectF>

class QWidget;

// Frame arithmetic on views (a widget's geometry in its parent's coordinates). Centring rules are
// symmetric, so they read the same in Qt's top-left coordinates as in bottom-left ones. GUI thread.
namespace ViewFrame {

qreal width(const QWidget* view);
qreal height(const QWidget* view);
qreal minX(const QWidget* view);
qreal minY(const QWidget* view);
qreal maxX(const QWidget* view);
qreal maxY(const QWidget* view);
qreal midX(const QWidget* view);
qreal midY(const QWidget* view);

// minX + |width - rect width| * 0.5 in single precision: the x at which a rectangle of that width
// is centred on the view.
float frameCenterX(const QWidget* view, const QRectF& rect);
float frameCenterY(const QWidget* view, const QRectF& rect);
QPointF frameCenterPoint(const QWidget* view, const QRectF& rect);

// Without `other`: midX; else other's minX + |own width - other width| * 0.5 (single precision).
float viewCenterX(const QWidget* view, const QWidget* other);
float viewCenterY(const QWidget* view, const QWidget* other);
QPointF viewCenterPoint(const QWidget* view, const QWidget* other);

// Places the view centred inside `other` (its parent), each offset at least 0.
void moveToViewCenter(QWidget* view, const QWidget* other);

// Deletes every child widget of the view, iterating over a copy of the list.
void removeAllSubViews(QWidget* view);

// For a button with a non-empty title: width = the title's drawn width + 10, the right edge kept.
// Any other view is left as it is.
void frameToFit(QWidget* view);

} // namespace ViewFrame
