/*
 * Places and paints the bar and knob of a slider from its geometry. drawBar works out the knob's
 * place again through knobRectFor, so the filled part follows the same rule as the knob itself.
 */
#include "Foundation/CocoaControl/Cell/CustomSliderCell.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QPainterPath>

QRectF CustomSliderCell::knobRectFor(const SliderGeometry& g)
{
    const double range = g.maximum - g.minimum;
    // With 0 to 100, a value of 25 and a width of 112, the share is 0.25 and the knob starts at
    // 0.25 * 100 = 25. At 100 it spans 100 to 110.
    const double f = range > 0 ? (g.value - g.minimum) / range : 0;
    // Centred on the style's handle across the bar.
    return QRectF(f * (g.bounds.width() - 12), g.knob.center().y() - 5, 10, 10);
}

QRectF CustomSliderCell::barRect(const QRectF& B)
{
    // A control 16 high is treated as 21, which puts the bar at 9.5.
    const qreal h = std::max<qreal>(B.height(), 21);
    return QRectF(B.x(), (h - 2) / 2, B.width(), 2);
}

QRectF CustomSliderCell::fillRect(const QRectF& B, const QRectF& knob, Qt::Orientation orientation)
{
    QRectF fill = barRect(B);
    if (orientation == Qt::Horizontal) {
        fill.setWidth(knob.x());
    } else {
        fill.setHeight(knob.y());
    }
    return fill;
}

void CustomSliderCell::drawBar(QPainter& painter, const SliderGeometry& g) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(barRect(g.bounds), 2, 2);
    painter.fillPath(bar, ThemeColor::slotColor().color());
    QPainterPath fill;
    fill.addRoundedRect(fillRect(g.bounds, knobRectFor(g), g.orientation), 2, 2);
    painter.fillPath(fill, ThemeColor::orangeLineHighliteColor().color());
    painter.restore();
}

void CustomSliderCell::drawKnob(QPainter& painter, const SliderGeometry&, const QRectF& knob) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::knobColor().color());
    painter.drawEllipse(knob);
    painter.restore();
}
