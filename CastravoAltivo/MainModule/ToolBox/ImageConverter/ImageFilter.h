#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

// Brightness, contrast and saturation of one picture: saturation mixes each pixel with its luma,
// brightness is added, contrast scales about mid-grey (in that order, on 0..1 components).
// Identities: brightness 0, contrast 1, saturation 1.
struct ColorControls {
    double brightness = 0.0;
    double contrast = 1.0;
    double saturation = 1.0;
    bool isIdentity() const { return brightness == 0.0 && contrast == 1.0 && saturation == 1.0; }
};

// One source picture and its colour controls. Setting a new picture resets the controls to their
// identities. One thread at a time.
class ImageFilter {
public:
    // A null image is ignored.
    void setCGImageRef(const QImage& image);
    const QImage& cgImageRef() const { return m_image; }
    void applyAllEffects() { m_controls = ColorControls(); }
    // Passed unchanged; callers keep the ranges (-1..1, 0..4, 0..2).
    void setSaturation(double value) { m_controls.saturation = value; }
    void setBrightness(double value) { m_controls.brightness = value; }
    void setContrast(double value) { m_controls.contrast = value; }
    const ColorControls& controls() const { return m_controls; }
    QSizeF imageSize() const { return m_image.isNull() ? QSizeF() : QSizeF(m_image.size()); }
    // The filtered picture; null without a picture.
    QImage createOutputImage() const;
    // Draws the filtered picture scaled into `rect`; nothing without a picture.
    void drawFilteredImage(QPainter& painter, const QRectF& rect) const;

private:
    QImage m_image;
    ColorControls m_controls;
};
