/*
 * Paints an image centred in a frame and turns a press, its moves and its release into one action.
 * Drawing and hit testing share imageRect, so the picture and its clickable area coincide once a
 * size is set.
 */
#include "Foundation/CocoaControl/Cell/HLImageCell.h"

QRectF HLImageCell::imageRect(const QRectF& frame) const
{
    if (m_imageSize.isEmpty()) {
        return frame;
    }
    return QRectF(frame.x() + (frame.width() - m_imageSize.width()) / 2,
                  frame.y() + (frame.height() - m_imageSize.height()) / 2, m_imageSize.width(), m_imageSize.height());
}

void HLImageCell::drawWithFrame(QPainter& painter, const QRectF& frame) const
{
    if (m_image.isNull() || m_imageSize.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(imageRect(frame), m_image);
    painter.restore();
}

bool HLImageCell::startTracking(const QPointF& point, const QRectF& frame)
{
    return continueTracking(point, frame);
}

bool HLImageCell::continueTracking(const QPointF& point, const QRectF& frame)
{
    if (!imageRect(frame).contains(point)) {
        return false;
    }
    // True just for the first hit, so further moves ask for no redraw. Leaving the image does not
    // clear the flag.
    const bool changed = !m_mouseDown;
    m_mouseDown = true;
    return changed;
}

bool HLImageCell::stopTracking(const QPointF&, const QRectF&)
{
    if (!m_mouseDown) {
        return false;
    }
    if (m_clickAction) {
        // The flag is still set while the action runs, and it is written afterwards, so the action
        // must not destroy the cell.
        m_clickAction(this);
    }
    m_mouseDown = false;
    return true;
}
