#pragma once

#include "Foundation/CocoaControl/Cell/SliderCell.h"

// A slider drawn in theme colours: a 2-point rounded bar in `slotColor`, its filled part in
// `orangeLineHighliteColor` and a 10-point round knob in `knobColor`, read at every draw so a
// theme change shows at the next redraw. GUI thread.
class CustomSliderCell : public SliderCell {
public:
    // 10 × 10 at the value's share of the control width less 12 (the start when the range is empty).
    static QRectF knobRectFor(const SliderGeometry& geometry);
    // The bar, centred as if the rectangle were at least 21 high.
    static QRectF barRect(const QRectF& bounds);
    static QRectF fillRect(const QRectF& bounds, const QRectF& knob, Qt::Orientation orientation);

    QRectF knobRect(const SliderGeometry& geometry) const override { return knobRectFor(geometry); }
    void drawBar(QPainter& painter, const SliderGeometry& geometry) const override;
    void drawKnob(QPainter& painter, const SliderGeometry& geometry, const QRectF& knob) const override;
};
