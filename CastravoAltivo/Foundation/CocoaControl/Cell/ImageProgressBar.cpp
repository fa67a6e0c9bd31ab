/*
 * Cuts a bar image into a left cap, a right cap and a middle, each paired with its place in the
 * view, and paints the track and then the fill over it. The caps keep their width and the middle
 * takes up the rest.
 */
#include "Foundation/CocoaControl/Cell/ImageProgressBar.h"

namespace ImageProgressBar {

ImagePieces trackPieces(const QSizeF& image, qreal r, const QSizeF& view)
{
    const qreal iw = image.width(), ih = image.height();
    const qreal y0 = (view.height() - ih) / 2;
    return {{QRectF(0, 0, r, ih), QRectF(0, y0, r, ih)},
            {QRectF(iw - r, 0, r, ih), QRectF(view.width() - r, y0, r, ih)},
            {QRectF(r, 0, iw - 2 * r, ih), QRectF(r, y0, view.width() - 2 * r, ih)}};
}

ImagePieces fillPieces(const QSizeF& image, qreal r, const QSizeF& view, qreal W)
{
    const qreal iw = image.width(), ih = image.height();
    const qreal y0 = (view.height() - ih) / 2;
    // With r 5 and W 40 the right cap starts at 34.5 and the middle runs from 4.5 to 35.5, so no
    // seam shows.
    if (W > 2 * r) {
        // The middle overlaps each cap by half a point.
        return {{QRectF(0, 0, r, ih), QRectF(0, y0, r, ih)},
                {QRectF(iw - r, 0, r, ih), QRectF(W - r - 0.5, y0, r, ih)},
                {QRectF(r, 0, iw - 2 * r, ih), QRectF(r - 0.5, y0, W - 2 * r + 1, ih)}};
    }
    // Too short for two full caps: with W 6 the halves are 3 wide, and the right one starts at 2
    // to overlap the left.
    const qreal h = W / 2;
    return {{QRectF(0, 0, h, ih), QRectF(0, y0, h, ih)}, {QRectF(iw - h - 0.5, 0, h, ih), QRectF(h - 1, y0, h, ih)}};
}

void draw(QPainter& painter, const QImage& track, const QImage& fill, qreal r, const QSizeF& view, qreal W)
{
    if (track.isNull()) {
        return;
    }
    const QSizeF size = track.deviceIndependentSize();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawImagePieces(painter, track, trackPieces(size, r, view));
    if (W > 0) {
        drawImagePieces(painter, fill, fillPieces(size, r, view, W));
    }
    painter.restore();
}

} // namespace ImageProgressBar
