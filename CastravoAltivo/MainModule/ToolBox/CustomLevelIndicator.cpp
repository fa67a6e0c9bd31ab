/*
 * Shows a value as a row of stars, filled up to the value and outlined beyond it, and lets a press
 * set it. A press is turned into a star count and goes through setIntValue, the one place that
 * clamps, repaints and tells the delegate.
 */
#include "MainModule/ToolBox/CustomLevelIndicator.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/CustomLevelIndicatorDelegate.h"
#include "Platform/NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Ten points, 36 degrees apart, alternate between the outer radius and 0.45 of it. Starting at 90
// degrees and subtracting the sine, as y grows downwards, puts a tip at the top.
QPainterPath star(const QRectF& box)
{
    QPainterPath path;
    const QPointF centre = box.center();
    const qreal outer = std::min(box.width(), box.height()) / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        const qreal angle = M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
        i ? path.lineTo(point) : path.moveTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

CustomLevelIndicator::CustomLevelIndicator(QWidget* parent) : QWidget(parent) {}

void CustomLevelIndicator::setIntValue(int value)
{
    const int old = m_value;
    m_value = std::clamp(value, 0, kMaxValue);
    update();
    // Compared after clamping, so asking for more than the maximum when already there tells
    // nobody.
    if (m_value != old && m_delegate) {
        m_delegate->levelIndicatorIntValueDidChange(
            Notification{kIntValueDidChangeNotification, QVariant::fromValue<QObject*>(this), {}});
    }
}

int CustomLevelIndicator::valueAt(qreal x) const
{
    if (width() <= 0) {
        return 0;
    }
    // Rounding up counts the star under the pointer: with five stars over 100 points, x = 30 gives
    // 1.5, hence 2. Only the very left edge gives 0.
    return std::clamp(int(std::ceil(x * kMaxValue / width())), 0, kMaxValue);
}

void CustomLevelIndicator::mousePressEvent(QMouseEvent* event)
{
    setIntValue(valueAt(event->position().x()));
}

void CustomLevelIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal step = qreal(width()) / kMaxValue;
    for (int i = 0; i < kMaxValue; ++i) {
        const QRectF box(i * step + 1, 1, step - 2, height() - 2);
        if (i < m_value) {
            painter.fillPath(star(box), ThemeColor::color_7B4DBC().color());
        } else {
            painter.setPen(QPen(ThemeColor::color_B1B1B1().color(), 1));
            painter.drawPath(star(box));
        }
    }
}
