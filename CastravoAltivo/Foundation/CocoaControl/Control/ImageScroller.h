#pragma once

#include "Foundation/CocoaControl/Control/CustomDrawnScroller.h"

#include <QImage>
#include <QSizeF>

#include <array>

// A scroller drawn whole from thirteen images: the slot, the two arrows in two arrangements
// (together at one end, or one at each end), normal and pressed, a cap for the far end when the
// arrows are together, and a knob in three pieces. The images come from the application's
// resource files "ScrollBarV…" (vertical) and "HScrollBarV…" (horizontal), loaded once per
// process; a scroller takes its orientation's set at its first paint and keeps it until a caller
// clears `increaseImage`. Any piece may be replaced; a null slot image or knob start cap leaves
// that part to the style. MyScroller and MGCustomScroller are this design. GUI thread.
class ImageScroller : public CustomDrawnScroller {
    Q_OBJECT
public:
    enum Image {
        IncreaseImage,
        IncreaseHightlightImage,
        DecreaseImage,
        DecreaseHightlightImage,
        KnobMidImage,
        KnobLeftImage,
        KnobRightImage,
        Background,
        NIncreaseImage,
        NIncreaseHightlightImage,
        NDecreaseImage,
        NDecreaseHightlightImage,
        ArrowOtherSiderEndPartImage,
        ImageCount
    };

    explicit ImageScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    QImage image(Image which) const { return m_images[which]; }
    void setImage(Image which, const QImage& image);
    // Takes the orientation's class-wide set when `increaseImage` is null.
    void initImage();
    // The resource file of a piece: "ScrollBarVKnobLeft.png", "HScrollBarVKnobLeft.png"...
    static QString resourceName(Image which, Qt::Orientation orientation);

    // Geometry, over the style's part rectangles and the images' sizes.
    static bool isArrowTogether(const QRectF& decrement, const QRectF& increment, Qt::Orientation orientation);
    static QRectF decrementArrowRect(Qt::Orientation orientation, bool together, const QRectF& part,
                                     const QSizeF& image);
    static QRectF incrementArrowRect(Qt::Orientation orientation, bool together, const QRectF& part,
                                     const QSizeF& image);
    // The far-end cap beside the together arrows, at the origin corner.
    static QRectF farEndCapRect(Qt::Orientation orientation, const QRectF& decrementPart, const QSizeF& cap);
    // Start cap, middle and end cap of the knob; a null piece counts as size 0.
    static std::array<QRectF, 3> knobPieceRects(Qt::Orientation orientation, bool together, const QRectF& knob,
                                                const QSizeF& start, const QSizeF& middle, const QSizeF& end);

    // Debugging aid; logs the rectangle in MyScroller only.
    virtual void showRect(const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawArrow(QPainter& painter, bool increment) const;
    void drawKnob(QPainter& painter) const;

    std::array<QImage, ImageCount> m_images;
};
