/*
 * Paints one header section back to front: background, lines or divider, title, then the centred
 * image, so the image lies over the title. The divider flag picks between two looks; the top line,
 * the bottom line and the cell's own background colour belong to the look without it, the
 * highlight to the look with it. Drawing changes no field, so one cell can serve section after
 * section. The sort arrow is a separate call, for the caller to make after drawWithFrame if it is
 * to lie on top.
 */
#include "Foundation/CocoaControl/TableView/QVTableViewHeaderCell.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QFontMetricsF>
#include <QPainter>

QVTableViewHeaderCell::QVTableViewHeaderCell()
    : m_headTextColor(59, 59, 59), m_backgroundGradient({{0, QColor(245, 245, 245)}, {1, QColor(245, 245, 245)}}),
      m_backgroundColor(245, 245, 245)
{
}

void QVTableViewHeaderCell::drawWithFrame(QPainter& painter, const QRectF& frame, bool highlighted,
                                          const QString& title) const
{
    // The one-point strip along the bottom edge, and the rest above it.
    const QRectF strip(frame.x(), frame.bottom() - 1, frame.width(), 1);
    // For a frame 24 points high at y 0 this covers 0 to 23 and the strip 23 to 24.
    const QRectF rest(frame.x(), frame.y(), frame.width(), frame.height() - 1);
    // The end points are in painter coordinates, so the gradient has to be built anew for each
    // frame.
    QLinearGradient gradient(rest.topLeft(), rest.bottomLeft());
    gradient.setStops(m_backgroundGradient);
    painter.save();
    if (m_drawDivider) {
        painter.fillRect(rest, gradient);
        if (highlighted) {
            // An alpha of 26: 25.5 rounded up.
            painter.fillRect(rest, QColor(0, 0, 0, qRound(0.1 * 255)));
        }
        // Two points wide across the section's edge: for a right edge at 100 it covers 99 to 101,
        // half of it in the next section.
        painter.fillRect(QRectF(frame.right() - 1, 0, 2, frame.height()), Qt::white);
    } else {
        // Fills the strip too, which keeps this colour when the bottom line is off; translucent
        // stops let it show through above.
        painter.fillRect(frame, m_backgroundColor.isValid() ? m_backgroundColor : QColor(Qt::white));
        painter.fillRect(rest, gradient);
        const QColor line = ThemeColor::mediaInfoboxLineColor().color();
        if (m_drawBottomLine) {
            painter.fillRect(strip, line);
        }
        if (m_drawTopLine) {
            painter.fillRect(QRectF(frame.x(), frame.y(), frame.width(), 1), line);
        }
    }
    if (!title.isEmpty()) {
        const QFontMetricsF metrics(m_headTextFont);
        QRectF text = rest.adjusted(0, 1, 0, -1);
        // With a 24-point frame the text area is 21 high, so a 15-point font starts at 3.
        const qreal h = metrics.height();
        // Measured from the view's origin, as the platform's header cell does.
        text.moveTop((text.height() - h) / 2);
        text.setHeight(h);
        // setLeft moves the left edge alone, so the margin also narrows the width the title is
        // elided to.
        text.setLeft(text.left() + m_headTextMarginLeft);
        painter.setFont(m_headTextFont);
        painter.setPen(m_headTextColor);
        // The rectangle is already as high as the font, so the vertical part of the alignment is
        // dropped.
        painter.drawText(text, int((m_headTextAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop),
                         metrics.elidedText(title, Qt::ElideRight, text.width()));
    }
    if (!m_headImage.isNull()) {
        const QSizeF size = m_headImage.deviceIndependentSize();
        painter.drawImage(
            QRectF(QPointF(rest.x() + (rest.width() - size.width()) / 2, (rest.height() - size.height()) / 2), size),
            m_headImage);
    }
    painter.restore();
}

void QVTableViewHeaderCell::drawSortIndicatorWithFrame(QPainter& painter, const QRectF& frame, bool ascending) const
{
    const QImage arrow = UIManager::sliceNamedInMain(ascending ? QStringLiteral("RedArrow_Btn_Normal_")
                                                               : QStringLiteral("IncArrow_Btn_Normal_"));
    if (arrow.isNull()) {
        return;
    }
    const QSizeF size = arrow.deviceIndependentSize();
    // With a right edge at 100 and an arrow 8 wide, the arrow starts at 88.
    const QPointF origin(frame.right() - 4 - size.width(), frame.y() + (frame.height() - size.height()) / 2);
    painter.drawImage(QRectF(origin, size), arrow);
}
