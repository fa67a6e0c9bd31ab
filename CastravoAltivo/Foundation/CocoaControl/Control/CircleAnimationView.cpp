#include "Foundation/CocoaControl/Control/CircleAnimationView.h"

#include "Basterra/IM_Logger.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

CircleAnimationView::CircleAnimationView(QWidget* parent) : QWidget(parent)
{
    m_rotation.setStartValue(0.0);
    m_rotation.setEndValue(360.0);
    m_rotation.setDuration(3000);
    m_rotation.setEasingCurve(QEasingCurve::InOutQuad);
    m_rotation.setLoopCount(-1);
    connect(&m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    connect(&m_rotation, &QAbstractAnimation::stateChanged, this,
            [](QAbstractAnimation::State now, QAbstractAnimation::State before) {
                if (now == QAbstractAnimation::Running) {
                    IM_Logger::share().logInfo("animationDidStart");
                } else if (now == QAbstractAnimation::Stopped && before == QAbstractAnimation::Running) {
                    IM_Logger::share().logInfo("animationDidStop");
                }
            });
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
    if (isAnimating()) {
        return;
    }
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
    m_angle = 0;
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
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(-m_angle);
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
