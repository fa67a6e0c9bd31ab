#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// What the pop-up cells drawn from a left, a middle and a right image share: the three images
// and a title image of their own, a bezel that falls back on a shared set when one of its own is
// missing, and the title's room beside the title image. Coordinates are top-left. GUI thread.
class ThreeImagePopUpCell {
public:
    struct Defaults {
        QImage left;
        QImage middle;
        QImage right;
    };

    // `defaults` lives for the run (each cell class keeps one set).
    explicit ThreeImagePopUpCell(const Defaults& defaults) : m_defaults(defaults) {}
    virtual ~ThreeImagePopUpCell() = default;

    QImage leftImage() const { return m_leftImage; }
    void setLeftImage(const QImage& image) { m_leftImage = image; }
    QImage middleImage() const { return m_middleImage; }
    void setMiddleImage(const QImage& image) { m_middleImage = image; }
    QImage rightImage() const { return m_rightImage; }
    void setRightImage(const QImage& image) { m_rightImage = image; }
    QImage titleImage() const { return m_titleImage; }
    void setTitleImage(const QImage& image) { m_titleImage = image; }
    const Defaults& defaults() const { return m_defaults; }

    // The left image of the set the bezel uses; null when neither set is complete.
    QImage bezelLeftImage() const;
    void drawBezelWithFrame(QPainter& painter, const QRectF& frame) const;
    // The frame with the bezel's height, for the interior.
    QRectF interiorFrame(const QRectF& frame) const;
    // `platformRect` moved beside the title image (7 points after it) and 10 points narrower.
    QRectF titleRectForBounds(const QRectF& bounds, const QRectF& platformRect) const;

private:
    const Defaults& m_defaults;
    QImage m_leftImage;
    QImage m_middleImage;
    QImage m_rightImage;
    QImage m_titleImage;
};
