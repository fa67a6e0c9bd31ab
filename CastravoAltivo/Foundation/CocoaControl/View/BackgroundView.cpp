/*
 * Paints a panel background with square or partly rounded corners, an optional outline and an
 * optional bottom line. The setters store colours and may request a repaint; paintEvent sets up
 * the coordinates and then drawPanel works from the stored values, with the bounds mask choosing
 * the shape.
 */
#include "Foundation/CocoaControl/View/BackgroundView.h"

#include "Foundation/CocoaControl/View/BoundsMask.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kDefaultCornerRadius = 4;

bool fullyRounded(uint64_t mask)
{
    return mask == 3 || mask == 15;
}

} // namespace

BackgroundView::BackgroundView(QWidget* parent) : QWidget(parent) {}

void BackgroundView::setBackgroundColor(const ThemeColor& color, bool display)
{
    if (!(color == m_backgroundColor)) {
        m_backgroundColor = color;
    }
    // Without `display` the new colour is stored but shows only at the next repaint.
    if (display) {
        update();
    }
}

void BackgroundView::setBoundsLineColor(const ThemeColor& color, bool display)
{
    m_boundsLineColor = color;
    if (display) {
        update();
    }
}

void BackgroundView::setBottomLineColor(const ThemeColor& color, bool display)
{
    m_bottomLineColor = color;
    if (display) {
        update();
    }
}

std::optional<QRectF> BackgroundView::squareOffRect(const QRectF& rect, qreal radius, uint64_t mask)
{
    if (mask == 0 || fullyRounded(mask)) {
        return std::nullopt;
    }
    return boundsMaskSquareOffRect(rect, radius, mask);
}

void BackgroundView::beginViewCoordinates(QPainter& painter) const
{
    if (!isFlipped()) {
        beginUnflippedCoordinates(painter, height());
    }
}

void BackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginViewCoordinates(painter);
    drawPanel(painter);
}

void BackgroundView::drawPanel(QPainter& painter)
{
    const QColor fill = (m_backgroundColor.isNull() ? ThemeColor::backgroundColor() : m_backgroundColor).color();
    QRectF rect(0, 0, width(), height());
    if (m_marginHeight > 0) {
        // All later drawing uses this shortened rectangle, so the margin strip stays unpainted
        // here: height 100 with margin 10 fills 90.
        rect.setHeight(rect.height() - m_marginHeight);
    }
    const auto drawBottomLine = [&] {
        if (!m_bottomLineColor.isNull()) {
            painter.fillRect(QRectF(rect.x(), rect.y(), rect.width(), 1), m_bottomLineColor.color());
        }
    };
    if (m_boundsToMask == 0) {
        painter.fillRect(rect, fill);
        drawBottomLine();
        return;
    }
    if (m_cornerRadius <= 0) {
        // The default is written back to the member, so it also holds for later paints.
        m_cornerRadius = kDefaultCornerRadius;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(rect, m_cornerRadius, m_cornerRadius);
    painter.fillPath(rounded, fill);
    if (fullyRounded(m_boundsToMask)) {
        if (!m_boundsLineColor.isNull()) {
            painter.strokePath(rounded, QPen(m_boundsLineColor.color(), 1));
        }
        painter.restore();
        return;
    }
    painter.restore();
    // squareOffRect's own empty result is for masks 0, 3 and 15, which have all returned above.
    // Keep those early returns in step with it, since the result is dereferenced unchecked.
    painter.fillRect(*squareOffRect(rect, m_cornerRadius, m_boundsToMask), fill);
    drawBottomLine();
}
