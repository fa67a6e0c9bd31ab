/*
 * Paints a box in layers: the fill colour, then for some masks a rectangle that squares off
 * rounded corners, then the optional top line. Each paint reads the colours, mask and radius
 * afresh, so a changed value shows at the next repaint.
 */
#include "Foundation/CocoaControl/View/CustomBox.h"

#include "Foundation/CocoaControl/View/BoundsMask.h"

#include <QPainter>
#include <QPainterPath>

CustomBox::CustomBox(QWidget* parent) : QWidget(parent) {}

std::optional<QRectF> CustomBox::squareOffRect(const QRectF& rect, qreal radius, uint64_t mask)
{
    // Mask 0 is never rounded and 15 keeps its rounding, so neither has corners to cover.
    if (mask == 0 || mask == 15) {
        return std::nullopt;
    }
    return boundsMaskSquareOffRect(rect, radius, mask);
}

void CustomBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginUnflippedCoordinates(painter, height());
    const QColor fill = (m_backgroundColor.isNull() ? ThemeColor::backgroundColor() : m_backgroundColor).color();
    const QRectF rect(0, 0, width(), height());
    if (m_boundsToMask == 0) {
        painter.fillRect(rect, fill);
    } else {
        if (m_cornerRadius <= 0) {
            m_cornerRadius = 4;
        }
        QPainterPath rounded;
        rounded.addRoundedRect(rect, m_cornerRadius, m_cornerRadius);
        // Antialiasing is confined to the rounded path; the square and the top line are filled
        // without it.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(rounded, fill);
        painter.restore();
        if (const auto square = squareOffRect(rect, m_cornerRadius, m_boundsToMask)) {
            painter.fillRect(*square, fill);
        }
    }
    // The painter is flipped, so the far y edge is the visual top. The line comes last, or the
    // fill would cover it.
    if (!m_topLineColor.isNull()) {
        painter.fillRect(QRectF(rect.x() + 0.5, rect.y() + rect.height() - 0.5, rect.width(), 1),
                         m_topLineColor.color());
    }
}
