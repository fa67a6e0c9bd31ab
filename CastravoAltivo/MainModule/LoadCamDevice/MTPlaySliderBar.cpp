/*
 * Paints the slider's track as one stretched image, then lays the played image over its left part
 * unless the bar is in trim mode.
 */
#include "MainModule/LoadCamDevice/MTPlaySliderBar.h"

#include "Platform/Geometry.h"

#include <QPainter>

#include <algorithm>

void MTPlaySliderBar::drawTrack(QPainter& painter)
{
    const QRectF track = Geometry::flipped(trackRect(), height());
    if (!sliderImage().isNull()) {
        painter.drawImage(track, sliderImage());
    }
    const QImage played = playedSectionImage();
    if (!played.isNull() && !trimMode()) {
        const float width = playedWidth();
        // Width 50 copies the left 50 of a 200 wide image; past 200 the whole image stretches.
        const qreal sourceWidth = std::min<qreal>(width, played.width());
        painter.drawImage(QRectF(track.x(), track.y(), width, track.height()), played,
                          QRectF(0, 0, sourceWidth, played.height()));
    }
}
