#pragma once

#include <QRectF>

class QPainter;

// The volume slider's look: the bar picture across the track and a knob picture that changes
// while it is held. GUI thread.
class MediaPlayerVolumeSliderCell {
public:
    // 15 wide at (value - min) * (track width - 3) / (max - min) - 6; at -6 when min equals max.
    static QRectF knobRect(const QRectF& track, double value, double minimum, double maximum);

    void drawBarInside(QPainter& painter, const QRectF& bar) const;
    void drawKnob(QPainter& painter, const QRectF& knob, bool highlighted) const;
};
