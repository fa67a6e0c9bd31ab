/*
 * Reads a widget's geometry and derives edges, middles and centring positions from it; other
 * functions here move a view, fit a button to its title or delete child widgets. The reading
 * functions need a non-null view, while the viewCenter functions accept a null `other` and then
 * answer with the view's own middle.
 */
#include "Foundation/CocoaAdditions/ViewFrame.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace ViewFrame {

qreal width(const QWidget* view)
{
    return view->geometry().width();
}

qreal height(const QWidget* view)
{
    return view->geometry().height();
}

qreal minX(const QWidget* view)
{
    return view->geometry().x();
}

qreal minY(const QWidget* view)
{
    return view->geometry().y();
}

qreal maxX(const QWidget* view)
{
    // One past the last pixel column, unlike QRect::right(), which is one less.
    return minX(view) + width(view);
}

qreal maxY(const QWidget* view)
{
    return minY(view) + height(view);
}

qreal midX(const QWidget* view)
{
    return minX(view) + width(view) / 2;
}

qreal midY(const QWidget* view)
{
    return minY(view) + height(view) / 2;
}

float frameCenterX(const QWidget* view, const QRectF& rect)
{
    // A view at x 10 with width 100 and a rectangle 40 wide give 10 + 60 * 0.5 = 40.
    return float(minX(view)) + std::fabs(float(width(view)) - float(rect.width())) * 0.5f;
}

float frameCenterY(const QWidget* view, const QRectF& rect)
{
    return float(minY(view)) + std::fabs(float(height(view)) - float(rect.height())) * 0.5f;
}

QPointF frameCenterPoint(const QWidget* view, const QRectF& rect)
{
    return {frameCenterX(view, rect), frameCenterY(view, rect)};
}

float viewCenterX(const QWidget* view, const QWidget* other)
{
    if (!other) {
        return float(midX(view));
    }
    return float(minX(other)) + std::fabs(float(width(view)) - float(width(other))) * 0.5f;
}

float viewCenterY(const QWidget* view, const QWidget* other)
{
    if (!other) {
        return float(midY(view));
    }
    return float(minY(other)) + std::fabs(float(height(view)) - float(height(other))) * 0.5f;
}

QPointF viewCenterPoint(const QWidget* view, const QWidget* other)
{
    if (!other) {
        return {midX(view), midY(view)};
    }
    return {viewCenterX(view, other), viewCenterY(view, other)};
}

void moveToViewCenter(QWidget* view, const QWidget* other)
{
    // move takes parent coordinates, so other's own position plays no part. Widths 800 and 200
    // give 300; a view larger than its parent starts at 0 instead of a negative offset.
    const int x = std::max(0, (other->width() - view->width()) / 2);
    const int y = std::max(0, (other->height() - view->height()) / 2);
    view->move(x, y);
}

void removeAllSubViews(QWidget* view)
{
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A QPointer turns null when its widget is destroyed, which makes the delete below a no-op for
    // it. Grandchildren go with their parents.
    QList<QPointer<QWidget>> guarded(children.begin(), children.end());
    for (const QPointer<QWidget>& child : guarded) {
        // A child's destructor may already have taken a sibling with it.
        delete child.data();
    }
}

void frameToFit(QWidget* view)
{
    const auto* button = qobject_cast<const QAbstractButton*>(view);
    if (!button || button->text().isEmpty()) {
        return;
    }
    // Rounded up so a fractional advance is not cut: 61.2 gives 62 + 10 = 72.
    const int newWidth = int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text()))) + 10;
    const QRect frame = view->geometry();
    // Moving x by the change in width keeps the right edge: x 100 and width 90 become x 118 and
    // width 72, both ending at 190.
    view->setGeometry(frame.x() + frame.width() - newWidth, frame.y(), newWidth, frame.height());
}

} // namespace ViewFrame
