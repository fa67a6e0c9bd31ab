#pragma once

#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include <QImage>
#include <QPainter>
#include <QSizeF>

// The rounded image bar of the progress indicators: a track image with end caps of length r,
// stretched across the view at the images' own height and centred vertically, and the fill image
// from the left edge over width W. Both images have the track image's size. GUI thread.
namespace ImageProgressBar {

ImagePieces trackPieces(const QSizeF& image, qreal capLength, const QSizeF& view);
// Caps and middle when W > 2r; otherwise two halves of the fill image.
ImagePieces fillPieces(const QSizeF& image, qreal capLength, const QSizeF& view, qreal fillWidth);
// Draws the track and, when `fillWidth` is positive, the fill.
void draw(QPainter& painter, const QImage& track, const QImage& fill, qreal capLength, const QSizeF& view,
          qreal fillWidth);

} // namespace ImageProgressBar
