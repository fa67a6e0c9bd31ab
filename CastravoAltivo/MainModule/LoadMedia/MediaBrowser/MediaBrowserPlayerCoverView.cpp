#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserPlayerCoverView.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>

MediaBrowserPlayerCoverView::MediaBrowserPlayerCoverView(QWidget* parent) : IM_PlayerCoverView(parent) {}

MediaBrowserPlayerCoverView::~MediaBrowserPlayerCoverView() = default;

QImage MediaBrowserPlayerCoverView::cover() const
{
    QMutexLocker lock(&m_mutex);
    return m_cover;
}

void MediaBrowserPlayerCoverView::setCover(const QImage& cover)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cover = cover;
    }
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::AutoConnection);
}

void MediaBrowserPlayerCoverView::paintEvent(QPaintEvent*)
{
    const QImage image = cover();
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(rect()), image, QRectF(image.rect()));
}
