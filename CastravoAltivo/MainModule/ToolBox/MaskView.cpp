/*
 * Accepts mouse button and wheel events so that they stop at the cover instead of passing on to
 * its parent, and paints the exposed area in one colour.
 */
#include "MainModule/ToolBox/MaskView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

MaskView::MaskView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void MaskView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void MaskView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void MaskView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void MaskView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void MaskView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void MaskView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Source-over blending lets what lies beneath show through whenever the colour's alpha is
    // below 1.
    painter.fillRect(event->rect(), m_color);
}
