/*
 * Keeps a child bar over one slot of a track, or over a given rectangle, and slides it between
 * places. Both move methods first call bar, which creates the child on first use, and then place,
 * which sets or animates its geometry. A resize puts the bar back on the slot of the current index
 * without animation.
 */
#include "BasicModule/FormatSelector/FSTabIndicator.h"

#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>

FSTabIndicator::FSTabIndicator(const QRect& frame, uint64_t optionsAmount, uint64_t selectedOptionIndex,
                               QWidget* parent)
    : FSColorView(parent), m_optionsAmount(optionsAmount), m_optionIndex(selectedOptionIndex)
{
    setGeometry(frame);
}

void FSTabIndicator::setIndicatorColor(const ThemeColor& color)
{
    m_indicatorColor = color;
    if (m_indicatorView) {
        m_indicatorView->setColor(color);
    }
}

// Both edges are computed from the full width, so rounding leaves no gaps: 100 wide with 3 slots
// gives widths 33, 33 and 34. The slot count must not be zero; callers check it.
QRect FSTabIndicator::slotRect(uint64_t index) const
{
    const int count = int(m_optionsAmount);
    const int x = int(index) * width() / count;
    const int next = (int(index) + 1) * width() / count;
    return {x, 0, next - x, height()};
}

FSColorView* FSTabIndicator::bar(const QRect& frame)
{
    if (!m_indicatorView) {
        m_indicatorView = new FSColorView(this);
        m_indicatorView->setColor(m_indicatorColor);
        m_indicatorView->setGeometry(frame);
        m_indicatorView->show();
    }
    return m_indicatorView;
}

void FSTabIndicator::place(const QRect& frame, bool animated)
{
    // Stopping leaves the bar where it is, so a new slide starts from there, and the stopped
    // animation deletes itself.
    if (m_animation) {
        m_animation->stop();
    }
    if (!animated || !isVisible()) {
        m_indicatorView->setGeometry(frame);
        return;
    }
    auto* animation = new QPropertyAnimation(m_indicatorView, "geometry", this);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setStartValue(m_indicatorView->geometry());
    animation->setEndValue(frame);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FSTabIndicator::moveToIndex(uint64_t index, bool animated)
{
    if (m_optionsAmount == 0) {
        m_optionIndex = kNotFound;
        return;
    }
    m_optionIndex = std::min(index, m_optionsAmount - 1);
    const QRect frame = slotRect(m_optionIndex);
    // A new bar is created right at its target, so the first selection doesn't slide in from
    // elsewhere.
    bar(frame);
    place(frame, animated);
}

void FSTabIndicator::moveToPoint(const QRect& rect, bool animated)
{
    if (rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0) {
        return;
    }
    // Here a new bar starts at the top left corner in its final size, so a first animated move
    // slides from there.
    bar(QRect(QPoint(0, 0), rect.size()));
    place(rect, animated);
}

void FSTabIndicator::resizeEvent(QResizeEvent* event)
{
    FSColorView::resizeEvent(event);
    if (m_indicatorView && m_optionsAmount > 0 && m_optionIndex != kNotFound) {
        place(slotRect(m_optionIndex), false);
    }
}
