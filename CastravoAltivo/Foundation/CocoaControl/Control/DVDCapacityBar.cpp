/*
 * Compares the used bytes with the capacity, which is held in overValue, to split the inner width
 * into one or two fills, then paints background, fills and caption in that order so the text stays
 * on top. Either setter triggers a repaint, which works out the fills and the caption anew.
 */
#include "Foundation/CocoaControl/Control/DVDCapacityBar.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/Geometry.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;

} // namespace

DVDCapacityBar::DVDCapacityBar(QWidget* parent) : QWidget(parent) {}

void DVDCapacityBar::setValue(float value)
{
    m_value = value;
    update();
}

void DVDCapacityBar::setOverValue(float value)
{
    m_overValue = value;
    update();
}

DVDCapacityBar::Fills DVDCapacityBar::fills(const QSizeF& size, float value, float overValue)
{
    const qreal A = size.width() - 2, H = size.height() - 2;
    // Below capacity there is one fill: 50 of 200 in a bar 102 wide covers 25 of the 100 inner
    // points.
    if (overValue > value) {
        return {QRectF(1, 1, A * value / overValue, H), std::nullopt};
    }
    if (value <= 0) {
        return {}; // nothing used of nothing
    }
    // From the capacity upwards the whole inner width is filled: 200 used of 150 in a bar 102 wide
    // gives c = 75, so the colours meet at x = 76.
    const qreal c = A * overValue / value;
    return {QRectF(1, 1, c, H), QRectF(c + 1, 1, A - c, H)};
}

QString DVDCapacityBar::caption(float value, float overValue)
{
    // The capacity alone picks the unit, so both numbers share it: 512 MiB of 2 GiB reads
    // "0.50GB/2.00GB".
    if (overValue > kGiB) {
        return QString::asprintf("%.2fGB/%.2fGB", value / kGiB, overValue / kGiB);
    }
    return QString::asprintf("%.1fMB/%.1fMB", value / kMiB, overValue / kMiB);
}

void DVDCapacityBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_bgColor);
    const Fills parts = fills(size(), m_value, m_overValue);
    if (parts.capacity) {
        painter.fillRect(*parts.capacity, m_capacityColor);
    }
    if (parts.over) {
        painter.fillRect(*parts.over, m_overColor);
    }
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(10);
    const QString text = caption(m_value, m_overValue);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    // Ends 6 points from the right edge, on the bottom edge.
    const QRectF box = Geometry::flipped(QRectF(QPointF(width() - 6 - textSize.width(), 0), textSize), height());
    painter.setFont(font);
    painter.setPen(ThemeColor::color_B1B1B1().color());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}
