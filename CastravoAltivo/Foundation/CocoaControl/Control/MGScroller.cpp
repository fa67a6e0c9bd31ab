/*
 * Paints the whole bar in one flat colour with a rounded knob on top, or leaves painting to the
 * base class while the stored colour is invalid. Both size hints keep the base class's length
 * along the bar and replace only its thickness with scrollerWidth().
 */
#include "Foundation/CocoaControl/Control/MGScroller.h"

#include "Basterra/IM_Logger.h"

#include <QPainterPath>

MGScroller::MGScroller(Qt::Orientation orientation, QWidget* parent) : CustomDrawnScroller(orientation, parent)
{
    connect(this, &QAbstractSlider::sliderReleased, this,
            [] { IM_Logger::share().logDebug("trackKnob out!|||||||||||||||||||||||||||||"); });
}

void MGScroller::setCurrentColor(const QColor& color)
{
    m_currentColor = color;
    update();
}

// The width of K alone picks the inset. Above 25 the knob loses 4 points at top and bottom;
// otherwise it ends up 8 narrower. With K 12 wide at x 0, a coloured bar gets a knob from 7 to 11,
// and one without colour gets 4 to 8.
QRectF MGScroller::knobRect(const QRectF& K, bool hasColor)
{
    if (K.width() > 25) {
        return QRectF(K.x(), K.y() + 4, K.width(), K.height() - 8);
    }
    return QRectF(K.x() + (hasColor ? 7 : 4), K.y(), K.width() - 8, K.height());
}

QSize MGScroller::sizeHint() const
{
    const QSize hint = CustomDrawnScroller::sizeHint();
    return isHorizontal() ? QSize(hint.width(), scrollerWidth()) : QSize(scrollerWidth(), hint.height());
}

QSize MGScroller::minimumSizeHint() const
{
    const QSize hint = CustomDrawnScroller::minimumSizeHint();
    return isHorizontal() ? QSize(hint.width(), scrollerWidth()) : QSize(scrollerWidth(), hint.height());
}

void MGScroller::paintEvent(QPaintEvent* event)
{
    if (!m_currentColor.isValid()) {
        CustomDrawnScroller::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), m_currentColor);
    QPainterPath path;
    path.addRoundedRect(knobRect(partRect(ScrollerKnob), true), 5, 5);
    painter.fillPath(path, QColor(63, 179, 244));
}
