/*
 * Paints a twelve-spoke busy indicator whose phase is driven by an endless animation. Each
 * animation value goes through setCycle(), which asks for a repaint, and paintEvent() rounds the
 * phase to one of the clock-like positions. Sizes follow the widget's shorter side, so it can be
 * laid out at any size.
 */
#include "MainModule/MediaPlayer/View/ChrysanthemumLayer.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

ChrysanthemumLayer::Spokes ChrysanthemumLayer::spokesForSide(double d)
{
    if (d >= 32.0) {
        return {0.23 * d, 0.38 * d, 0.08 * d};
    }
    return {0.27 * d, 0.48 * d, 0.08 * d};
}

// Phase 0.04 gives step 0 and 0.05 gives step 1. Step 12 is a full turn and looks like step 0, so
// the loop has no jump.
int ChrysanthemumLayer::stepForCycle(double cycle)
{
    return int(std::floor(cycle * 12.0 + 0.5));
}

ChrysanthemumLayer::ChrysanthemumLayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setCycle(value.toDouble()); });
}

void ChrysanthemumLayer::setCycle(double cycle)
{
    if (cycle != m_cycle) {
        m_cycle = cycle;
        update();
    }
}

void ChrysanthemumLayer::startSpinning()
{
    if (m_animation->state() != QAbstractAnimation::Running) {
        m_animation->start();
    }
}

void ChrysanthemumLayer::stopSpinning()
{
    // The phase stays where it was, while the next start begins again at 0.
    m_animation->stop();
}

bool ChrysanthemumLayer::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ChrysanthemumLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int step = stepForCycle(m_cycle);
    const QRectF bounds = rect();
    const double d = std::min(bounds.width(), bounds.height());
    const Spokes spokes = spokesForSide(d);
    const QPointF centre = bounds.center();
    painter.save();
    // Spoke 0 is the opaque head: up at step 0, pointing right at step 3. Higher `i` trails behind
    // it and fades, with alpha 0.8 for spoke 1 and 0.6 for spoke 4.
    for (int i = 0; i < 12; ++i) {
        // Counter-clockwise from the positive x axis in an upward y; Qt's y grows downwards.
        const double angle = qDegreesToRadians(-(270.0 + 30.0 * step) + 30.0 * i);
        const QPointF dir(std::cos(angle), -std::sin(angle));
        QColor white(255, 255, 255);
        white.setAlphaF(std::clamp(1.0 - 0.2 * std::sqrt(double(i)), 0.0, 1.0));
        painter.setPen(QPen(white, spokes.lineWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + dir * spokes.innerRadius, centre + dir * spokes.outerRadius);
    }
    painter.restore();
}
