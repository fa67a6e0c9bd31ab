/*
 * Gives self-drawing scrollers the geometry and press state that QScrollBar and its style hold.
 * The part numbers are translated to style subcontrols for rectangles, and the subcontrol under a
 * press is translated back for hitPart(). The mouse handlers record the press in m_pressed and
 * m_pointerOutside, then pass each event to QScrollBar, which does the scrolling.
 */
#include "Foundation/CocoaControl/Control/CustomDrawnScroller.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>

namespace {

QStyle::SubControl subControl(ScrollerPart part)
{
    switch (part) {
    case ScrollerKnob:
        return QStyle::SC_ScrollBarSlider;
    case ScrollerDecrementLine:
        return QStyle::SC_ScrollBarSubLine;
    case ScrollerIncrementLine:
        return QStyle::SC_ScrollBarAddLine;
    case ScrollerKnobSlot:
        return QStyle::SC_ScrollBarGroove;
    default:
        return QStyle::SC_None;
    }
}

} // namespace

CustomDrawnScroller::CustomDrawnScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
}

QRectF CustomDrawnScroller::partRect(ScrollerPart part) const
{
    // The option is filled afresh on each call, so the rectangle follows the current value, range
    // and size.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option, subControl(part), this));
}

ScrollerPart CustomDrawnScroller::hitPart() const
{
    if (m_pointerOutside) {
        return ScrollerNoPart;
    }
    switch (m_pressed) {
    case QStyle::SC_ScrollBarSlider:
        return ScrollerKnob;
    case QStyle::SC_ScrollBarSubLine:
        return ScrollerDecrementLine;
    case QStyle::SC_ScrollBarAddLine:
        return ScrollerIncrementLine;
    // The slot on either side of the knob is reported as one part.
    case QStyle::SC_ScrollBarAddPage:
    case QStyle::SC_ScrollBarSubPage:
        return ScrollerKnobSlot;
    default:
        return ScrollerNoPart;
    }
}

QStyle::SubControl CustomDrawnScroller::hitTest(const QPoint& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
}

void CustomDrawnScroller::mousePressEvent(QMouseEvent* event)
{
    // Only a lone left button starts tracking, as in QScrollBar.
    if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton && maximum() != minimum()) {
        // Recorded before the base call, which can redraw or move the value, so hitPart() is
        // already right by then. With an empty range nothing is tracked.
        m_pressed = hitTest(event->position().toPoint());
        m_pointerOutside = false;
    }
    QScrollBar::mousePressEvent(event);
}

void CustomDrawnScroller::mouseMoveEvent(QMouseEvent* event)
{
    // A dragged knob stays pressed wherever the pointer goes; an arrow only while under it.
    if (m_pressed != QStyle::SC_None && m_pressed != QStyle::SC_ScrollBarSlider) {
        // Sliding off a pressed increment arrow makes hitPart() return ScrollerNoPart, and sliding
        // back returns ScrollerIncrementLine again; m_pressed itself is kept until the release.
        m_pointerOutside = hitTest(event->position().toPoint()) != m_pressed;
    }
    QScrollBar::mouseMoveEvent(event);
}

void CustomDrawnScroller::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared before the base call, so a redraw during it no longer sees a pressed part.
        m_pressed = QStyle::SC_None;
        m_pointerOutside = false;
    }
    QScrollBar::mouseReleaseEvent(event);
    update();
}

void CustomDrawnScroller::drawPlatformParts(QPainter& painter, QStyle::SubControls parts) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Must follow initStyleOption, which fills this field too and would overwrite the selection.
    option.subControls = parts;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}
