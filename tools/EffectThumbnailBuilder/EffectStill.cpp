/*
 * Paints a fixed landscape into an image with QPainter, from coordinates and colours held in the
 * code, so it reads no file and has no state between calls. The shapes are laid from back to
 * front: sky, sun, far hills, snow, meadow, lake and tree, each covering what lies behind it. One
 * transform set at the start maps them all to the asked size, so shapes can be edited without
 * regard to it.
 */
#include "EffectStill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace EffectStill {

QImage paint(const QSize& size)
{
    QImage still(size, QImage::Format_ARGB32);
    still.fill(Qt::black);
    QPainter painter(&still);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 400 × 300 canvas, scaled evenly to cover the asked size and centred on it.
    const double scale = std::max(size.width() / 400.0, size.height() / 300.0);
    // For 120 × 80 the scale is max(0.3, 0.267) = 0.3, the canvas becomes 120 × 90 and the shift
    // is (0, -5), which cuts 5 pixels at the top and at the bottom.
    painter.translate((size.width() - 400.0 * scale) / 2.0, (size.height() - 300.0 * scale) / 2.0);
    painter.scale(scale, scale);

    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0.0, QColor(28, 64, 150));
    sky.setColorAt(0.6, QColor(92, 150, 220));
    sky.setColorAt(1.0, QColor(250, 186, 120));
    painter.fillRect(QRectF(0, 0, 400, 170), sky);

    QRadialGradient glow(QPointF(300, 70), 60);
    glow.setColorAt(0.0, QColor(255, 250, 210, 230));
    // The alpha reaches 0 at radius 60, the radius of the ellipse drawn, so the glow melts into
    // the sky without a rim.
    glow.setColorAt(1.0, QColor(255, 220, 140, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(300, 70), 60, 60);
    painter.setBrush(QColor(255, 214, 60));
    painter.drawEllipse(QPointF(300, 70), 24, 24);

    QPainterPath far;
    far.moveTo(0, 170);
    far.lineTo(0, 120);
    far.lineTo(60, 80);
    far.lineTo(120, 118);
    far.lineTo(190, 62);
    far.lineTo(260, 124);
    far.lineTo(330, 96);
    far.lineTo(400, 130);
    far.lineTo(400, 170);
    far.closeSubpath();
    painter.setBrush(QColor(106, 84, 150));
    painter.drawPath(far);
    // Snow on the highest peak.
    QPainterPath snow;
    // The cap starts at the summit of the far hills, and (168, 80) and (212, 82) lie almost on its
    // two slopes, so the snow follows the ridge line.
    snow.moveTo(190, 62);
    snow.lineTo(168, 80);
    snow.lineTo(182, 78);
    snow.lineTo(192, 86);
    snow.lineTo(202, 76);
    snow.lineTo(212, 82);
    snow.closeSubpath();
    painter.setBrush(QColor(245, 245, 250));
    painter.drawPath(snow);

    QPainterPath near;
    near.moveTo(0, 300);
    near.lineTo(0, 170);
    near.cubicTo(80, 140, 140, 150, 200, 172);
    near.cubicTo(260, 150, 340, 140, 400, 168);
    near.lineTo(400, 300);
    near.closeSubpath();
    QLinearGradient grass(0, 140, 0, 300);
    grass.setColorAt(0.0, QColor(110, 180, 70));
    grass.setColorAt(1.0, QColor(34, 98, 40));
    painter.setBrush(grass);
    painter.drawPath(near);

    QLinearGradient water(0, 196, 0, 250);
    water.setColorAt(0.0, QColor(120, 190, 235));
    water.setColorAt(1.0, QColor(30, 90, 170));
    painter.setBrush(water);
    painter.drawEllipse(QRectF(150, 196, 210, 54));
    // The pen has been off since the glow; it is on just for these two ripples, as the tree is
    // drawn without outlines again.
    painter.setPen(QPen(QColor(235, 245, 255), 2));
    painter.drawLine(QLineF(220, 214, 270, 214));
    painter.drawLine(QLineF(250, 226, 310, 226));

    // A tree: a dark trunk and a round red-brown crown, the one warm shape on the green.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(80, 50, 30));
    painter.drawRect(QRectF(68, 190, 12, 60));
    painter.setBrush(QColor(200, 70, 40));
    painter.drawEllipse(QPointF(74, 180), 34, 30);
    painter.setBrush(QColor(236, 120, 60));
    painter.drawEllipse(QPointF(62, 170), 14, 12);
    // Ends painting while the painter object still exists, so the image is no longer in use by it
    // when it is returned.
    painter.end();
    return still;
}

} // namespace EffectStill
