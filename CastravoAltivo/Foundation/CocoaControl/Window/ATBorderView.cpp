/*
 * Paints a pop-over background as one filled shape made of a rounded body and a triangular notch.
 * Both parts are computed with y running up: the notch takes the lowest 10 points and the body
 * starts above it.
 */
#include "Foundation/CocoaControl/Window/ATBorderView.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/View/BoundsMask.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr qreal kNotchDepth = 10;
constexpr qreal kNotchHalfWidth = 10;

} // namespace

ATBorderView::ATBorderView(QWidget* parent) : QWidget(parent)
{
    // The corners and the strips beside the notch are never painted; this attribute lets them show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);
}

QRectF ATBorderView::bodyRect(const QRectF& bounds)
{
    return QRectF(bounds.x(), bounds.y() + kNotchDepth, bounds.width(), bounds.height() - kNotchDepth);
}

QPolygonF ATBorderView::notch(const QRectF& bounds)
{
    // Rounding down keeps the notch on whole points: a width of 101 gives 40.5, so x0 is 40 and
    // the tip is at 50.
    const qreal x0 = std::floor(bounds.x() + bounds.width() / 2 - kNotchHalfWidth);
    return QPolygonF({QPointF(x0, bounds.y() + kNotchDepth), QPointF(x0 + kNotchHalfWidth, bounds.y()),
                      QPointF(x0 + 2 * kNotchHalfWidth, bounds.y() + kNotchDepth)});
}

void ATBorderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Must come before the fill, since bodyRect and notch expect y to grow upward; otherwise the
    // notch would point up.
    beginUnflippedCoordinates(painter, height());
    const QRectF bounds(0, 0, width(), height());
    QPainterPath path;
    path.addRoundedRect(bodyRect(bounds), 4, 4);
    path.addPolygon(notch(bounds));
    // Winding fill treats the two outlines as one shape; the default odd-even rule would leave a
    // hole wherever they overlapped.
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, ThemeColor::tableViewcommon_Color().color());
}

void ATBorderView::wheelEvent(QWheelEvent* event)
{
    IM_Logger::share().logInfo("ATBorderView scrollWheel: delta (%d, %d)", event->angleDelta().x(),
                               event->angleDelta().y());
    event->accept();
}
