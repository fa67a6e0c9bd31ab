/*
 * Paints the corner in layers, the background first and the lines after it, so that the fill does
 * not cover them.
 */
#include "Foundation/CocoaControl/TableView/CustomerCornerView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kGridColor(0xe6, 0xe6, 0xe6);
const QColor kControlColor(0xff, 0xff, 0xff);

// A default-constructed QColor is invalid, so an unset colour takes the fallback at each paint
// while the member stays unset.
QColor orDefault(const QColor& color, const QColor& fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

CustomerCornerView::CustomerCornerView(QWidget* parent) : QWidget(parent) {}

void CustomerCornerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, orDefault(m_backgroundColor, kControlColor));
    // The bottom line lies on the lower edge, the top line on the upper one.
    if (m_drawBottomLine) {
        // Only the horizontal extent follows the dirty rectangle; the line's row is fixed, and Qt
        // clips whatever falls outside the exposed area.
        painter.fillRect(QRect(dirty.left(), height() - 1, dirty.width(), 1), orDefault(m_bottomlineColor, kGridColor));
    }
    if (m_drawTopLine) {
        painter.fillRect(QRect(dirty.left(), 0, dirty.width(), 1), orDefault(m_toplineColor, kGridColor));
    }
}
