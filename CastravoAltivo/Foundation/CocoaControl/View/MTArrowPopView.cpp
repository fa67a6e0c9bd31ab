/*
 * Draws a pop-up list over a three-part background and reports the clicked row to a delegate. Rows
 * are counted from the bottom edge, and new text goes in at the front, so the latest row is the
 * lowest. Moves and presses update the hovered row and the hover flag, and painting lights a row
 * only when both agree.
 */
#include "Foundation/CocoaControl/View/MTArrowPopView.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QImage loadNamed(const QString& name)
{
    // An empty name gives a null image, which makes the painting fall back to plain white.
    return name.isEmpty() ? QImage() : imageNamed(name);
}

} // namespace

MTArrowPopView::MTArrowPopView(const QString& headPath, const QString& bodyPath, const QString& tailPath,
                               bool isVertical, QWidget* parent)
    : QWidget(parent), m_headImg(loadNamed(headPath)), m_bodyImg(loadNamed(bodyPath)), m_tailImg(loadNamed(tailPath)),
      m_vertical(isVertical)
{
    // Hovering has to work with no button held.
    setMouseTracking(true);
}

// Never returns a negative row, so callers check only the upper bound.
int64_t MTArrowPopView::rowAtHeight(qreal y)
{
    const auto row = int64_t((y - 11) / 25);
    return row < 0 ? 0 : row;
}

void MTArrowPopView::addOneRowString(const QString& text)
{
    // Empty text adds no row and so takes up no index in what the delegate is told.
    if (!text.isEmpty()) {
        m_rows.prepend(text);
        update();
    }
}

void MTArrowPopView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // All three parts are needed; with one missing, none is drawn.
    if (!m_headImg.isNull() && !m_bodyImg.isNull() && !m_tailImg.isNull()) {
        drawThreePartImage(painter, QRectF(rect()), m_headImg, m_bodyImg, m_tailImg, m_vertical);
    } else {
        painter.fillRect(rect(), Qt::white);
    }
    const qreal w = width();
    const qreal H = height();
    painter.setFont(FontExtension::systemFontOfSize(13));
    for (int i = 0; i < m_rows.size(); ++i) {
        // This y is measured upwards from the bottom; Geometry::flipped turns it into the
        // painter's top-down coordinates.
        const qreal y = 15 + 20 * i;
        const bool lit = m_hover && i == m_hoveredRow;
        if (lit) {
            painter.fillRect(Geometry::flipped(QRectF(0, y, w, 20), H), palette().color(QPalette::Highlight));
        }
        // Separators lie between rows, so the lowest row has none beneath it.
        if (i > 0) {
            painter.setPen(QPen(Qt::darkGray, 0.2));
            painter.drawLine(Geometry::flipped(QPointF(0, y), H), Geometry::flipped(QPointF(w, y), H));
        }
        painter.setPen(lit ? Qt::white : Qt::black);
        const QRectF text = Geometry::flipped(QRectF(20, i == 0 ? y - 6 : y - 5, w, 25), H);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_rows.at(i));
    }
}

void MTArrowPopView::mouseMoveEvent(QMouseEvent* event)
{
    // Qt's y runs down from the top, while rowAtHeight expects a height above the bottom edge.
    const int64_t row = rowAtHeight(height() - event->position().y());
    // Moving within the lit row changes nothing, so no repaint is asked for.
    if (row == m_hoveredRow && m_hover) {
        return;
    }
    m_hoveredRow = row;
    m_hover = row < m_rows.size();
    update();
}

void MTArrowPopView::mousePressEvent(QMouseEvent* event)
{
    const int64_t row = rowAtHeight(height() - event->position().y());
    m_hoveredRow = row;
    update();
    if (row < m_rows.size()) {
        m_hover = true;
        if (m_delegate) {
            // Rows are stored newest first, so the index is reversed to give the order of adding.
            // After adding A, B and C, a click on row 0 (C) reports 2.
            m_delegate->popViewDidClickAtRow(this, m_rows.size() - 1 - row, m_type);
        }
    }
}

void MTArrowPopView::leaveEvent(QEvent*)
{
    // The row number stays, but the cleared flag unlights it and lets a later move onto the same
    // row light it again.
    m_hover = false;
    update();
}
