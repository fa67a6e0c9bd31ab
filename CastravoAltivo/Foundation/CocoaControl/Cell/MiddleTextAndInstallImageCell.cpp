/*
 * Adds install progress on top of the image text cell: a second image over the first, then a dark
 * pie that covers the share still to do and shrinks as progress grows.
 */
#include "Foundation/CocoaControl/Cell/MiddleTextAndInstallImageCell.h"

#include <QPainterPath>

std::unique_ptr<TextFieldCell> MiddleTextAndInstallImageCell::clone() const
{
    return std::make_unique<MiddleTextAndInstallImageCell>(*this);
}

QPainterPath MiddleTextAndInstallImageCell::progressPie(const QRectF& imageRect) const
{
    QPainterPath pie;
    // Outside this range the path stays empty, which the caller reads as no pie.
    if (m_progress >= 100 || m_progress < 0) {
        return pie;
    }
    const QPointF centre = imageRect.center();
    const QRectF circle(centre.x() - kPieRadius, centre.y() - kPieRadius, 2 * kPieRadius, 2 * kPieRadius);
    // From the top, clockwise on screen, over the part still to do.
    const qreal sweep = (100 - m_progress) * 360.0 / 100;
    pie.moveTo(centre);
    // Qt counts angles anticlockwise from three o'clock, hence 90 for the top and a negative
    // sweep. Progress 25 sweeps 270 degrees and ends at nine o'clock.
    pie.arcTo(circle, 90, -sweep);
    pie.closeSubpath();
    return pie;
}

void MiddleTextAndInstallImageCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    MiddleTextAndImageCell::drawWithFrame(painter, frame);
    // At exactly 100 the install image still shows, without a pie; above 100 just the base drawing
    // remains.
    if (image().isNull() || m_progress > 100) {
        return;
    }
    const QRectF imageRect = imageRectForFrame(frame);
    if (!m_installImage.isNull()) {
        drawImageInRect(painter, m_installImage, imageRect);
    }
    const QPainterPath pie = progressPie(imageRect);
    if (!pie.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(pie, QColor::fromRgbF(47 / 255.0, 47 / 255.0, 47 / 255.0, 0.8));
        painter.restore();
    }
}
