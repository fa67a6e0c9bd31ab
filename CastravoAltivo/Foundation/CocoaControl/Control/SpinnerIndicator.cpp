/*
 * Turns a busy indicator with one timer: each tick advances the step and asks for a repaint, and
 * painting derives the opacity of every spoke from that step. Starting and stopping touch only the
 * timer and the visibility, so the step survives a stop and the next start goes on from it.
 */
#include "Foundation/CocoaControl/Control/SpinnerIndicator.h"

#include <QPainter>

namespace {

constexpr int kSpokes = 12;

} // namespace

SpinnerIndicator::SpinnerIndicator(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Integer division gives 83 ms, so a full turn of twelve ticks takes 996 ms.
    m_timer.setInterval(1000 / kSpokes);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void SpinnerIndicator::startAnimation()
{
    if (!m_timer.isActive()) {
        m_timer.start();
    }
    show();
}

void SpinnerIndicator::stopAnimation()
{
    m_timer.stop();
    if (!m_displayedWhenStopped) {
        hide();
    }
}

void SpinnerIndicator::setDisplayedWhenStopped(bool displayed)
{
    m_displayedWhenStopped = displayed;
    if (!displayed && !isAnimating()) {
        hide();
    }
}

void SpinnerIndicator::changeToLightColor()
{
    m_light = true;
    update();
}

void SpinnerIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = m_light ? QColor(255, 255, 255) : QColor(60, 60, 60);
    QPen pen(base, std::max(1.5, radius * 0.16), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the brightest; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor colour = base;
        // With m_step 3, spoke 3 has age 0 and alpha 1, spoke 2 has age 1 and about 0.93, and
        // spoke 4 has age 11 and 0.25.
        colour.setAlphaF(float(1.0 - 0.75 * age / (kSpokes - 1)));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.rotate(360.0 / kSpokes);
    }
}
