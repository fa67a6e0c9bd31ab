/*
 * Makes a fixed-size card from a picture when it is set and keeps only the card, so a redraw just
 * copies it and adds the marker. Pointer events take a separate path: they go to the delegate, if
 * there is one, and then to QWidget.
 */
#include "Foundation/CocoaControl/View/MTImageView.h"

#include "Foundation/CocoaControl/View/MTImageViewDelegate.h"
#include "Foundation/UIManager/ImageExtensions.h"
#include "Foundation/UIManager/UIManager.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QSizeF kCardSize(126, 70);

} // namespace

MTImageView::MTImageView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and the "entered" reports
    // would not repeat.
    setMouseTracking(true);
}

void MTImageView::setImage(const QImage& image)
{
    m_card = ImageFrameDrawer::imageWithRoundRectSize(image, kCardSize, 0);
    update();
}

void MTImageView::setIsChildrenNode(bool childrenNode)
{
    m_childrenNode = childrenNode;
    update();
}

void MTImageView::paintEvent(QPaintEvent*)
{
    // No card means no marker either, even for a playlist item.
    if (m_card.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), m_card.deviceIndependentSize()), m_card);
    if (m_childrenNode) {
        const QImage marker = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-840_"));
        const QSizeF size = marker.deviceIndependentSize();
        // 2 points from the right edge, on the bottom edge.
        painter.drawImage(QRectF(QPointF(width() - size.width() - 2, height() - size.height()), size), marker);
    }
}

void MTImageView::enterEvent(QEnterEvent* event)
{
    if (m_delegate) {
        m_delegate->mtImageViewMouseEntered();
    }
    QWidget::enterEvent(event);
}

void MTImageView::leaveEvent(QEvent* event)
{
    if (m_delegate) {
        m_delegate->mtImageViewMouseExited();
    }
    QWidget::leaveEvent(event);
}

void MTImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_delegate) {
        // A held button keeps the mouse grabbed, so moves can arrive with positions outside the
        // view.
        if (rect().contains(event->position().toPoint())) {
            m_delegate->mtImageViewMouseEntered();
        } else {
            m_delegate->mtImageViewMouseExited();
        }
    }
    QWidget::mouseMoveEvent(event);
}
