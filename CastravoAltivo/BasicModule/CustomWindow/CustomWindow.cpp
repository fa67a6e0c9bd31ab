/*
 * A frameless, translucent window that paints its own rounded face and shadow. The margins set in
 * the constructor reserve a band of kShadowWidth on each side; contentRect() is what remains, and
 * paintEvent() draws the shadow into the band around it. With no title bar, a left press on the
 * window starts a move.
 */
#include "BasicModule/CustomWindow/CustomWindow.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>

CustomWindow::CustomWindow(QWidget* parent, Qt::WindowFlags)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // Whatever style was asked for: no frame, a clear background, our own shadow.
    setAttribute(Qt::WA_TranslucentBackground);
    // Must match contentRect(), or child layouts would run into the shadow.
    setContentsMargins(kShadowWidth, kShadowWidth, kShadowWidth, kShadowWidth);
}

QRect CustomWindow::contentRect() const
{
    return rect().adjusted(kShadowWidth, kShadowWidth, -kShadowWidth, -kShadowWidth);
}

void CustomWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow: rings of falling opacity around the content.
    for (int i = 0; i < kShadowWidth; ++i) {
        // Ring i lies i pixels outside the content with opacity 40 - 4i: 40 at the edge, 20 at i =
        // 5, and none from i = 10 on.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(contentRect()).adjusted(-i, -i, i, i), 6 + i, 6 + i);
        painter.setPen(QPen(QColor(0, 0, 0, std::max(0, 40 - i * 4)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
    QPainterPath face;
    face.addRoundedRect(QRectF(contentRect()), 6, 6);
    painter.fillPath(face, ThemeColor::windowBackgroundColor().color());
}

void CustomWindow::mousePressEvent(QMouseEvent* event)
{
    // The native window handle is null until the window has been created. The window system
    // carries out the drag, so no move events are handled here.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}
