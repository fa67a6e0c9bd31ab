#pragma once

#include "Foundation/CocoaControl/Control/CustomDrawnScroller.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include <QImage>

// A scroller whose slot is a flat colour or a three-part slice image, and whose knob is a
// three-part slice image that lights up while the pointer is over the scroller, or the style's
// own knob. Made in code it draws the slices of the sheet "window" ("v_background_",
// "h_background_", "scroller_knob_", "scroller_knob_hightlight_", fetched once per process);
// `awakeFromNib` gives the look of the pages that place it: the flat slot in the theme's slot
// colour and the style's knob. The media-browser plug-in creates it by its class name
// (ScrollerFactory). GUI thread.
class CustomizeScroller : public CustomDrawnScroller {
    Q_OBJECT
public:
    explicit CustomizeScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The set-up of a scroller placed on a page: flat slot in `slotColor`, the style's knob.
    void awakeFromNib();
    // Takes the orientation's slices when `increaseImage` is null (always: nothing sets arrows).
    void initImage();

    bool drawSlot() const { return m_drawSlot; }
    void setDrawSlot(bool draw) { m_drawSlot = draw; }
    bool drawSystemKnob() const { return m_drawSystemKnob; }
    void setDrawSystemKnob(bool draw) { m_drawSystemKnob = draw; }
    // A null colour fills with the palette's window colour.
    ThemeColor slotColor() const { return m_slotColor; }
    void setSlotColor(const ThemeColor& color) { m_slotColor = color; }
    bool isHighlighted() const { return m_highlighted; }

    QImage knobImage() const { return m_knobImage; }
    void setKnobImage(const QImage& image) { m_knobImage = image; }
    QImage knobHightlightImage() const { return m_knobHightlightImage; }
    void setKnobHightlightImage(const QImage& image) { m_knobHightlightImage = image; }
    QImage bkImage() const { return m_bkImage; }
    void setBkImage(const QImage& image) { m_bkImage = image; }
    // The four arrow images; the arrows are drawn from them only when all four are set.
    void setIncreaseImage(const QImage& image) { m_increaseImage = image; }
    void setIncreaseHightlightImage(const QImage& image) { m_increaseHightlightImage = image; }
    void setDecreaseImage(const QImage& image) { m_decreaseImage = image; }
    void setDecreaseHightlightImage(const QImage& image) { m_decreaseHightlightImage = image; }

    using Pieces = ImagePieces;
    // The slot image over slot rectangle S, placed from the scroller's origin; a horizontal slot
    // with no knob shows only the stretched middle.
    static Pieces slotPieces(Qt::Orientation orientation, const QRectF& slot, const QSizeF& image, qreal knobWidth);
    // The knob image over knob rectangle K at the image's own thickness, centred across; nothing
    // for a knob under 8 points either way.
    static Pieces knobPieces(Qt::Orientation orientation, const QRectF& knob, const QSizeF& image);

    void showRect(const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void drawKnobSlot(QPainter& painter) const;
    void drawArrows(QPainter& painter) const;
    void drawKnob(QPainter& painter) const;

    QImage m_increaseImage, m_increaseHightlightImage, m_decreaseImage, m_decreaseHightlightImage;
    QImage m_knobImage, m_knobHightlightImage, m_bkImage;
    ThemeColor m_slotColor;
    bool m_drawSlot = false;
    bool m_drawSystemKnob = false;
    bool m_highlighted = false;
};
