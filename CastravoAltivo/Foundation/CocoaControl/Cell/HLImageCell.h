#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

// An image drawn at a fixed size, centred in its cell, that sends its action when clicked. The
// cell only paints and tracks: a widget or an item delegate hands it the cell frame and the
// press, moves and release of one click, and redraws the frame when a call answers true. A press
// that has passed over the image once fires on release, wherever the release happens. GUI thread.
class HLImageCell {
public:
    using ClickAction = std::function<void(HLImageCell* cell)>;

    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    // Zero: the image is not drawn.
    QSizeF imageSize() const { return m_imageSize; }
    void setImageSize(const QSizeF& size) { m_imageSize = size; }
    void setClickAction(ClickAction action) { m_clickAction = std::move(action); }
    bool mouseDown() const { return m_mouseDown; }
    void setMouseDown(bool down) { m_mouseDown = down; }

    // Where the image is drawn in `frame`, and where a press counts.
    QRectF imageRect(const QRectF& frame) const;
    void drawWithFrame(QPainter& painter, const QRectF& frame) const;

    // One click. Each answers whether the frame needs a redraw.
    bool startTracking(const QPointF& point, const QRectF& frame);
    bool continueTracking(const QPointF& point, const QRectF& frame);
    // Sends the action when the press passed over the image, then clears the flag.
    bool stopTracking(const QPointF& point, const QRectF& frame);

private:
    QImage m_image;
    QSizeF m_imageSize;
    ClickAction m_clickAction;
    bool m_mouseDown = false;
};
