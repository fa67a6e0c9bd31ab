#pragma once

#include "Foundation/CocoaControl/Cell/SliderCell.h"

#include <QImage>

// A slider drawn from three slices of "MainSlice": the track ("Slice-picture-313_"), the filled
// part from the minimum end to the knob ("Slice-picture-310_", not drawn with tick marks or when
// disabled) and the knob ("Slice-picture-308_", pressed image while tracking, 60 % opacity when
// disabled). White tick marks. GUI thread.
class QVCustomSliderCell : public SliderCell {
public:
    QVCustomSliderCell();

    void initDefaultParam();

    QImage sliderTrackImage() const { return m_sliderTrackImage; }
    void setSliderTrackImage(const QImage& image) { m_sliderTrackImage = image; }
    QImage sliderTrackPosImage() const { return m_sliderTrackPosImage; }
    void setSliderTrackPosImage(const QImage& image) { m_sliderTrackPosImage = image; }
    QImage knobNormalImage() const { return m_knobNormalImage; }
    void setKnobNormalImage(const QImage& image) { m_knobNormalImage = image; }
    QImage knobFocusImage() const { return m_knobFocusImage; }
    void setKnobFocusImage(const QImage& image) { m_knobFocusImage = image; }
    bool isPressed() const { return m_isPressed; }

    static bool isOsGreaterthanOrEqualOSX12();

    // Image sizes, in points.
    struct Sizes {
        QSizeF track, fill, knobNormal, knob;
    };
    static QRectF knobRectFlipped(const SliderGeometry& geometry, bool flipped);
    static Pieces trackPieces(const SliderGeometry& geometry, const Sizes& sizes);
    static Pieces fillPieces(const SliderGeometry& geometry, const QRectF& knob, const Sizes& sizes);
    // Where the knob image goes.
    static QRectF knobImageRect(const SliderGeometry& geometry, const QRectF& knob, const Sizes& sizes);

    QRectF knobRect(const SliderGeometry& geometry) const override;
    void drawBar(QPainter& painter, const SliderGeometry& geometry) const override;
    void drawKnob(QPainter& painter, const SliderGeometry& geometry, const QRectF& knob) const override;
    void startTracking() override { m_isPressed = true; }
    void stopTracking() override { m_isPressed = false; }

private:
    Sizes sizes() const;

    QImage m_sliderTrackImage;
    QImage m_sliderTrackPosImage;
    QImage m_knobNormalImage;
    QImage m_knobFocusImage;
    bool m_isPressed = false;
};
