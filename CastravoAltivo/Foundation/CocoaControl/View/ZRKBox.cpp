/*
 * Paints a box in layers chosen by the bits of m_drawOption, in a fixed order: fill, gradient,
 * pattern, title, base line, title underline. A later layer covers an earlier one. The title has
 * no bit and is drawn whenever it is not empty. Setters store their value and call update(), so
 * several changes in a row are merged into one repaint.
 */
#include "Foundation/CocoaControl/View/ZRKBox.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

ZRKBox::ZRKBox(QWidget* parent) : QWidget(parent) {}

void ZRKBox::setDrawOption(uint64_t option)
{
    m_drawOption = option;
    update();
}

void ZRKBox::setTitleOffset(double offset)
{
    m_titleOffset = offset;
    update();
}

ThemeColor ZRKBox::baselineColor() const
{
    return m_baselineColor.value_or(ThemeColor::splitterLineColor());
}

void ZRKBox::setBaselineColor(const ThemeColor& color)
{
    m_baselineColor = color;
    update();
}

void ZRKBox::setGradient(const Gradient& gradient)
{
    m_gradient = gradient;
    update();
}

void ZRKBox::setPattern(const QImage& pattern)
{
    m_pattern = pattern;
    update();
}

void ZRKBox::setTitleUnderLineGap(double gap)
{
    m_titleUnderLineGap = gap;
    update();
}

void ZRKBox::setFillColor(const ThemeColor& color)
{
    m_fillColor = color;
    update();
}

void ZRKBox::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void ZRKBox::setTitleColor(const ThemeColor& color)
{
    m_titleColor = color;
    update();
}

QRectF ZRKBox::titleRect() const
{
    const QFontMetricsF metrics(font());
    // With offset 10, text 50 wide and a font height of 16, this gives x 10 to 64 and y 0 to 16.
    return {m_titleOffset, 0, metrics.horizontalAdvance(m_title) + 4, metrics.height()};
}

void ZRKBox::drawBaseLineInRect(QPainter& painter, const QRectF& rect) const
{
    // Along the lower edge of the rectangle.
    painter.setPen(QPen(baselineColor().color(), 1));
    // The pen is centred on y, so half a point up fills exactly the last row: a bottom of 30 gives
    // y = 29.5, covering 29 to 30.
    const double y = rect.bottom() - 0.5;
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

void ZRKBox::drawTitleUnderLine(QPainter& painter) const
{
    // The gap is taken from both sides: width 200 and gap 20 leave a line of 160. A gap of half
    // the width or more draws nothing.
    const double lineWidth = width() - 2 * m_titleUnderLineGap;
    if (lineWidth <= 0) {
        return;
    }
    // titleRect keeps its height for an empty title, so the line stays at the same place with or
    // without text.
    painter.fillRect(QRectF(m_titleUnderLineGap, titleRect().bottom() + 7, lineWidth, 1), QColor(45, 43, 45));
}

void ZRKBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    if (m_drawOption & FillColor) {
        painter.fillRect(bounds, m_fillColor.color());
    }
    // Qt paints a gradient without stops as black to white, so an empty list is skipped.
    if ((m_drawOption & VerticalGradient) && !m_gradient.isEmpty()) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        for (const auto& [at, color] : m_gradient) {
            gradient.setColorAt(at, color.color());
        }
        painter.fillRect(bounds, gradient);
    }
    if ((m_drawOption & PatternImage) && !m_pattern.isNull()) {
        // The pattern is stretched to the whole box, not tiled.
        painter.drawImage(bounds, m_pattern);
    }
    if (!m_title.isEmpty()) {
        painter.setPen(m_titleColor ? m_titleColor->color() : palette().color(QPalette::WindowText));
        painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
    if (m_drawOption & BaseLine) {
        drawBaseLineInRect(painter, bounds);
    }
    if (m_drawOption & TitleUnderLine) {
        drawTitleUnderLine(painter);
    }
}
