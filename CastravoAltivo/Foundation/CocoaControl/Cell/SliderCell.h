#pragma once

#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

// What a slider cell draws from: the slider's state and its style's rectangles, in the slider's
// own coordinates (top-left origin).
struct SliderGeometry {
    QRectF bounds; // the rectangle the bar is drawn in (the slider's rectangle)
    QRectF track;  // the style's groove rectangle
    QRectF knob;   // the style's handle rectangle
    QSizeF cellSize;
    Qt::Orientation orientation = Qt::Horizontal;
    bool enabled = true;
    bool hasTickMarks = false;
    double value = 0;
    double minimum = 0;
    double maximum = 100;
    QList<QRectF> tickRects;
};

// The painter of a CustomSlider: replaces the style's track and knob drawing while value, range,
// tracking and tick placement stay QSlider's. GUI thread.
class SliderCell {
public:
    using Pieces = ImagePieces;

    virtual ~SliderCell() = default;

    // The knob rectangle the cell draws into; the style's handle rectangle unless overridden.
    virtual QRectF knobRect(const SliderGeometry& geometry) const { return geometry.knob; }
    virtual void drawBar(QPainter& painter, const SliderGeometry& geometry) const = 0;
    virtual void drawKnob(QPainter& painter, const SliderGeometry& geometry, const QRectF& knob) const = 0;
    // Between a press on the slider and its release.
    virtual void startTracking() {}
    virtual void stopTracking() {}
};
