/*
 * Shows a picture that turns while its view is visible and animating. The rotation's value changes
 * schedule repaints, and each repaint passes the current angle to drawTurned, which does the
 * fitting and turning.
 */
#include "Foundation/CocoaControl/Control/CircleImageView.h"

#include <QPainter>

namespace {

// Draws `image` fitted into the view, centred, turned by `angle` degrees clockwise about the centre.
void drawTurned(QPainter& painter, const QImage& image, const QSizeF& view, qreal angle)
{
    if (image.isNull()) {
        return;
    }
    // Keeps the proportions: a 100 by 50 image in a 40 by 40 view becomes 40 by 20 and is drawn
    // from (-20, -10) around the moved origin.
    const QSizeF size = image.deviceIndependentSize().scaled(view, Qt::KeepAspectRatio);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(view.width() / 2, view.height() / 2);
    painter.rotate(angle);
    painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), image);
    painter.restore();
}

} // namespace

CircleImageView::CircleImageView(QWidget* parent) : QWidget(parent), m_rotation(1000, QEasingCurve::Linear)
{
    connect(&m_rotation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircleImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void CircleImageView::startAnimating()
{
    // Returns before show(), so a start during a turn does not bring back a view that was hidden
    // other than by stopAnimating().
    if (isAnimating()) {
        return;
    }
    show();
    m_rotation.start();
}

void CircleImageView::stopAnimating()
{
    hide();
    m_rotation.stop();
}

void CircleImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawTurned(painter, m_image, size(), m_rotation.angle());
}
