/*
 * Paints the latest picture, letter-boxed, in a widget of any size. setImage stores the image and
 * the picture's own size, and paintEvent works out the place afresh from that size and the
 * widget's.
 */
#include "Lumivar/Widgets/LayerPlayerView.h"

#include "Lumivar/LumivarGeometry.h"

#include <QPainter>
#include <QResizeEvent>

LayerPlayerView::LayerPlayerView(QWidget* parent) : QWidget(parent)
{
    // Tells Qt that paintEvent covers every pixel, so the background is not erased first. The
    // black fill must stay for this to hold.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void LayerPlayerView::setImage(const QSize& pictureSize, const QImage& scaled)
{
    m_pictureSize = pictureSize;
    m_scaled = scaled;
    update();
}

QRect LayerPlayerView::imageRegion() const
{
    return LumivarGeometry::fittedRect(m_pictureSize, size());
}

void LayerPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect place = imageRegion();
    if (place.isEmpty()) {
        return;
    }
    if (m_scaled.size() == place.size()) {
        painter.drawImage(place.topLeft(), m_scaled);
    } else if (!m_scaled.isNull()) { // the view changed since the picture was scaled
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, m_scaled);
    }
}

void LayerPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized(event->size());
}
