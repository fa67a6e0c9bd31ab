/*
 * Places and paints the volume slider's bar and knob from named pictures, drawing nothing for a
 * picture that comes back null. Sizes are divided by the device pixel ratio, so high-density
 * pictures keep their intended size.
 */
#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSliderCell.h"

#include "Foundation/UIManager/UIManager.h"

#include <QPainter>

QRectF MediaPlayerVolumeSliderCell::knobRect(const QRectF& track, double value, double minimum, double maximum)
{
    const double usable = track.width() - 3.0;
    const double x = maximum > minimum ? (value - minimum) * usable / (maximum - minimum) : 0.0;
    // Measured from the track's left edge, so the caller must add the track's x. On a track 103
    // wide, 50 of 0 to 100 gives 50 - 6 = 44.
    return {x - 6.0, 0, 15, track.height()};
}

void MediaPlayerVolumeSliderCell::drawBarInside(QPainter& painter, const QRectF& bar) const
{
    const QImage image = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-310_"));
    if (image.isNull()) {
        return;
    }
    const double height = image.height() / image.devicePixelRatio();
    // Stretched to the bar's width but kept at its own height, centred vertically.
    painter.drawImage(QRectF(bar.x(), bar.y() + (bar.height() - height) / 2.0, bar.width(), height), image);
}

void MediaPlayerVolumeSliderCell::drawKnob(QPainter& painter, const QRectF& knob, bool highlighted) const
{
    const QImage image =
        UIManager::sliceNamedInMain(highlighted ? QStringLiteral("Slice-picture-310_") : QStringLiteral("Slice-picture-313_"));
    if (image.isNull()) {
        return;
    }
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(QRectF(knob.x() + (knob.width() - size.width()) / 2.0,
                             knob.y() + (knob.height() - size.height()) / 2.0, size.width(), size.height()),
                      image);
}
