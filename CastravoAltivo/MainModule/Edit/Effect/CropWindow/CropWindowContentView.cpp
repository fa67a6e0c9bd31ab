/*
 * Dims the view by painting up to four bands around a hole, which is stored with a bottom-left
 * origin and flipped only while painting.
 */
#include "MainModule/Edit/Effect/CropWindow/CropWindowContentView.h"

#include "Platform/Geometry.h"

#include <QPainter>

CropWindowContentView::CropWindowContentView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void CropWindowContentView::setCropRect(const QRectF& rect)
{
    m_cropRect = rect;
    update();
}

void CropWindowContentView::setNeedOutFade(bool fade)
{
    m_needFade = fade;
    update();
}

QList<QRectF> CropWindowContentView::fadeRects(const QRectF& rect, const QSizeF& size)
{
    if (!(rect.width() > 0.0 && rect.height() > 0.0)) {
        return {};
    }
    const double fw = size.width();
    const double fh = size.height();
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // The bottom and top bands span the full width, the side bands only the hole's height, so
    // inside the view no spot is darkened twice. A 30 × 40 hole at (10, 20) in a 100 × 80 view
    // gives 100 × 20, 10 × 40, 100 × 20 and 60 × 40.
    return {QRectF(0.0, 0.0, fw, y), QRectF(0.0, y, x, h), QRectF(0.0, y + h, fw, fh - y - h),
            QRectF(x + w, y, fw - x - w, h)};
}

void CropWindowContentView::paintEvent(QPaintEvent*)
{
    if (!m_needFade) {
        return;
    }
    QPainter painter(this);
    for (const QRectF& rect : fadeRects(m_cropRect, QSizeF(size()))) {
        painter.fillRect(Geometry::flipped(rect, height()), QColor(0, 0, 0, 128));
    }
}
