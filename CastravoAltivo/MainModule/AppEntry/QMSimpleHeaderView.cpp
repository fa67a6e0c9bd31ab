/*
 * Paints a window's title strip in one paintEvent: the filled shape first, then the title, then
 * the separator, so that the fill does not cover the line. The title is read from the window at
 * paint time and kept nowhere, so a changed title needs an update() from outside, while
 * setBackgroundColor asks for its own repaint.
 */
#include "MainModule/AppEntry/QMSimpleHeaderView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QFont titleFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

} // namespace

QMSimpleHeaderView::QMSimpleHeaderView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMSimpleHeaderView::setBackgroundColor(const ThemeColor& color)
{
    m_backgroundColor = color;
    update();
}

QRectF QMSimpleHeaderView::titleRect(const QRectF& bounds, QSizeF titleSize)
{
    // In bounds 400 wide, a title 100 wide gets dx = max(72, 150) = 150 and an area of exactly
    // 100. One 300 wide gets max(72, 50) = 72 and an area of 256, to which paintEvent elides it.
    const qreal dx = std::max(kTitleClearance, bounds.width() / 2 - titleSize.width() / 2);
    const qreal dy = bounds.height() / 2 - titleSize.height() / 2;
    return bounds.adjusted(dx, dy, -dx, -dy);
}

void QMSimpleHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Square bottom corners, top corners rounded by 4.
    QPainterPath face;
    face.moveTo(bounds.bottomLeft());
    face.lineTo(bounds.left(), bounds.top() + 4);
    // The 8 by 8 box gives the radius of 4, and the negative sweep runs clockwise, here from the
    // left edge to the top.
    face.arcTo(QRectF(bounds.left(), bounds.top(), 8, 8), 180, -90);
    face.lineTo(bounds.right() - 4, bounds.top());
    face.arcTo(QRectF(bounds.right() - 8, bounds.top(), 8, 8), 90, -90);
    face.lineTo(bounds.bottomRight());
    face.closeSubpath();
    painter.fillPath(face, m_backgroundColor.isNull() ? QColor(Qt::white) : m_backgroundColor.color());

    const QString title = window() ? window()->windowTitle() : QString();
    if (!title.isEmpty()) {
        const QFont font = titleFont();
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(title), std::min<qreal>(metrics.height(), 16));
        const QRectF area = titleRect(bounds, size);
        painter.setFont(font);
        painter.setPen(ThemeColor::commonTextColor().color());
        painter.drawText(area, Qt::AlignCenter, metrics.elidedText(title, Qt::ElideRight, area.width()));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ThemeColor::splitterLineColor().color());
    painter.drawLine(QPointF(0, bounds.height() - 0.5), QPointF(bounds.width(), bounds.height() - 0.5));
}
