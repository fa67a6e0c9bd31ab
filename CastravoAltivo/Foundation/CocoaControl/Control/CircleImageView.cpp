#include "Foundation/CocoaControl/Control/CircleImageView.h"

#include "Basterra/IM_Logger.h"

#include <QPainter>

namespace {

// Draws `image` fitted into the view, centred, turned by `angle` degrees clockwise about the centre.
void drawTurned(QPainter& painter, const QImage& image, const QSizeF& view, qreal angle)
{
    if (image.isNull()) {
        return;
    }
    const QSizeF size = image.deviceIndependentSize().scaled(view, Qt::KeepAspectRatio);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(view.width() / 2, view.height() / 2);
    painter.rotate(angle);
    painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), image);
    painter.restore();
}

} // namespace

CircleImageView::CircleImageView(QWidget* parent) : QWidget(parent)
{
    m_rotation.setStartValue(0.0);
    m_rotation.setEndValue(360.0);
    m_rotation.setDuration(1000);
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

void CircleImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void CircleImageView::startAnimating()
{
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
    m_angle = 0;
}

void CircleImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawTurned(painter, m_image, size(), m_angle);
}
