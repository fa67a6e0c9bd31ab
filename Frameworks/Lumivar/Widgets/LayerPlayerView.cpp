#include "Lumivar/Widgets/LayerPlayerView.h"

#include "Lumivar/LumivarGeometry.h"

#include <QPainter>
#include <QResizeEvent>

LayerPlayerView::LayerPlayerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void LayerPlayerView::setImage(const QImage& picture, const QImage& scaled)
{
    m_picture = picture;
    m_scaled = scaled;
    update();
}

QRect LayerPlayerView::imageRegion() const
{
    return LumivarGeometry::fittedRect(m_picture.size(), size());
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
    } else { // the view changed since the picture was scaled
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, m_picture);
    }
}

void LayerPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized(event->size());
}
