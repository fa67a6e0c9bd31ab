/*
 * Turns one image over another, driven by a RotationAnimation. Each new animation value schedules
 * a repaint, and paintEvent reads the angle at that time, so no angle is stored in the view. Mouse
 * and wheel events are accepted here, which keeps them from passing on to the parent widget.
 */
#include "Foundation/CocoaControl/Control/CircleAnimationView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

CircleAnimationView::CircleAnimationView(QWidget* parent) : QWidget(parent), m_rotation(3000, QEasingCurve::InOutQuad)
{
    connect(&m_rotation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CircleAnimationView::setBgImage(const QImage& image)
{
    m_bgImage = image;
    update();
}

void CircleAnimationView::setCircleImage(const QImage& image)
{
    m_circleImage = image;
    update();
}

void CircleAnimationView::startAnimating()
{
    // A second start leaves the running turn alone instead of beginning it again.
    if (isAnimating()) {
        return;
    }
    // Stays set after a stop, so a view that is not hidden keeps drawing its circle at rest.
    m_circleShown = true;
    show();
    m_rotation.start();
}

void CircleAnimationView::stopAnimating()
{
    if (m_hidesWhenStopped) {
        hide();
    }
    m_rotation.stop();
    update();
}

void CircleAnimationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!m_bgImage.isNull()) {
        painter.drawImage(QRectF(rect()), m_bgImage);
    }
    if (m_circleShown && !m_circleImage.isNull()) {
        // The origin moves to the centre first, so the turn is about the middle of the view.
        // QPainter turns clockwise for positive angles, hence the minus sign.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-m_rotation.angle());
        painter.drawImage(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), m_circleImage);
    }
}

void CircleAnimationView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CircleAnimationView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CircleAnimationView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void CircleAnimationView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
