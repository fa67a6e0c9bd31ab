#include "Foundation/CocoaControl/Control/CustomDrawnScroller.h"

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
    QStyleOptionSlider option;
    initStyleOption(&option);
    return QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option, subControl(part), this));
}

ScrollerPart CustomDrawnScroller::hitPart() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (!(option.state & QStyle::State_Sunken)) {
        return ScrollerNoPart;
    }
    for (ScrollerPart part : {ScrollerKnob, ScrollerDecrementLine, ScrollerIncrementLine}) {
        if (option.activeSubControls & subControl(part)) {
            return part;
        }
    }
    return (option.activeSubControls & (QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage)) ? ScrollerKnobSlot
                                                                                                    : ScrollerNoPart;
}

void CustomDrawnScroller::drawPlatformParts(QPainter& painter, QStyle::SubControls parts) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = parts;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}
