/*
 * Handles left-button presses and drags itself instead of leaving them to QSlider: a pointer
 * position becomes a value, the value is set, and progressAction follows, so listeners already
 * read the new value. m_pressed marks a drag begun here; other moves and releases go on to
 * QSlider. Painting hands the current value to the cell.
 */
#include "MainModule/MediaPlayer/View/MediaPlayerProgressIndicator.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

MediaPlayerProgressIndicator::MediaPlayerProgressIndicator(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 0);
    setFocusPolicy(Qt::NoFocus);
}

QRectF MediaPlayerProgressIndicator::trackRect() const
{
    return QRectF(0, 0, width(), height());
}

int MediaPlayerProgressIndicator::valueAt(double x) const
{
    // Inverse of the cell's knobRect: 6 is half the knob, so the knob centres on the pointer. At
    // width 212 and range 0 to 1000, x = 106 gives 100 / 200 = 0.5, hence 500. The minimum of 1
    // prevents division by zero in a very narrow slider.
    const double usable = std::max(1.0, trackRect().width() - 12.0);
    const double fraction = std::clamp((x - 6.0) / usable, 0.0, 1.0);
    return minimum() + int((maximum() - minimum()) * fraction + 0.5);
}

void MediaPlayerProgressIndicator::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    if (m_delegate) {
        // Told before the value moves, so the delegate can still read the old position.
        m_delegate->progressIndicatorWillStartToDrag();
    }
    m_pressed = true;
    setSliderDown(true);
    setValue(valueAt(event->position().x()));
    emit progressAction(kEventMouseDown);
    event->accept();
}

void MediaPlayerProgressIndicator::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setValue(valueAt(event->position().x()));
    emit progressAction(kEventMouseDragged);
    event->accept();
}

void MediaPlayerProgressIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    setSliderDown(false);
    event->accept();
    if (m_delegate) {
        m_delegate->progressIndicatorDidEndToDrag();
    }
}

void MediaPlayerProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF track = trackRect();
    const QRectF knob = MediaPlayerProgressIndicatorCell::knobRect(track, value(), minimum(), maximum());
    m_cell.drawBarInside(painter, track, knob);
    m_cell.drawKnob(painter, knob);
}
