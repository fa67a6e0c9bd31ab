#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The time slider's look: a thin dark track, the played part in the theme's orange and the
// "Player_Knob" picture. Geometry in the slider's own coordinates (y down). GUI thread.
class MediaPlayerProgressIndicatorCell {
public:
    // The knob box on `track`: 12 wide, at (value - min) * (track width - 12) / (max - min); at
    // the start when min equals max.
    static QRectF knobRect(const QRectF& track, double value, double minimum, double maximum);
    // The 3-point track line of a bar rectangle (bars under 21 points count as 21 high at 0, 0).
    static QRectF trackLine(const QRectF& bar);
    // Where a picture of `picture` size goes when centred in `knob`: never left of the box, and
    // squeezed to its width when it would end right of it.
    static QRectF sliceRectCenteredIn(const QSizeF& picture, const QRectF& knob);

    void drawBarInside(QPainter& painter, const QRectF& bar, const QRectF& knob) const;
    void drawKnob(QPainter& painter, const QRectF& knob) const;
    void drawSliceNamed(QPainter& painter, const QString& name, const QRectF& knob) const;
};
