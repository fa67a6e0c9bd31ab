/*
 * Replaces the scroll bar's painting with an optional background fill and a rounded knob placed
 * where the style puts its slider. The base class paint is not called, so no groove or arrows
 * appear.
 */
#include "Foundation/CocoaControl/Control/KnobOnlyScroller.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

KnobOnlyScroller::KnobOnlyScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void KnobOnlyScroller::setBackgroundColor(const ThemeColor& color)
{
    m_backgroundColor = color;
    update();
}

void KnobOnlyScroller::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A null colour paints nothing, so whatever lies behind stays visible.
    if (!m_backgroundColor.isNull()) {
        painter.fillRect(event->rect(), m_backgroundColor.color());
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRectF knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (knob.isEmpty()) {
        return;
    }
    const QRectF inset = knob.adjusted(2, 2, -2, -2);
    // Half the shorter side makes the ends semicircles: a knob 12 by 60 is inset to 8 by 56 and
    // gets a radius of 4.
    const qreal radius = std::min(inset.width(), inset.height()) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::knobColor().color());
    painter.drawRoundedRect(inset, radius, radius);
}
