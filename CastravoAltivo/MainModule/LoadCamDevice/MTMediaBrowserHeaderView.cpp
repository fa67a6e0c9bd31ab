/*
 * Paints a section title in grey with a line image near the bottom, and asks for a repaint when
 * setTitle() brings a different text.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserHeaderView.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Platform/Geometry.h"

#include <QPainter>

MTMediaBrowserHeaderView::MTMediaBrowserHeaderView(QWidget* parent) : QWidget(parent) {}

void MTMediaBrowserHeaderView::setTitle(const QString& title)
{
    if (title == m_title) {
        return;
    }
    m_title = title;
    update();
}

void MTMediaBrowserHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The title's box and the line along its bottom, given from the header's bottom edge.
    const QRectF titleBox = Geometry::flipped(QRectF(0, 5, 300, 30), height());
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(120, 120, 120));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop, m_title);
    // Measured from the bottom, the line lies 5 to 7 pixels up: in a header 40 high, y 33 to 35.
    painter.drawImage(Geometry::flipped(QRectF(0, 5, width(), 2), height()), imageNamed(QStringLiteral("line")));
}
