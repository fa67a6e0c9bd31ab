/*
 * Paints a scroll bar from a set of images, fitted to the part rectangles that the base class
 * reports. Each paint first makes sure the images are there, then draws the slot, both arrows and
 * the knob in that order. The static geometry functions work only on the rectangles and sizes they
 * are given, and the drawing methods feed them from the widget. Whether the arrows sit together is
 * worked out anew from the arrow parts and selects both the arrow images and the insets of a
 * vertical knob.
 */
#include "Foundation/CocoaControl/Control/ImageScroller.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"

#include <QPaintEvent>

#include <cmath>

namespace {

// Sizes are in device-independent units, so a high-resolution image takes the same space as a
// normal one. A null image counts as size 0.
QSizeF sizeOf(const QImage& image)
{
    return image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
}

const std::array<QImage, ImageScroller::ImageCount>& classImages(Qt::Orientation orientation)
{
    auto load = [](Qt::Orientation o) {
        std::array<QImage, ImageScroller::ImageCount> set;
        for (int i = 0; i < ImageScroller::ImageCount; ++i) {
            set[i] = createImageWithName(ImageScroller::resourceName(ImageScroller::Image(i), o));
        }
        return set;
    };
    // Both sets are loaded on the first call, whichever orientation is asked for, and are then
    // shared by all scrollers. QImage shares its pixels implicitly, so taking a set copies handles
    // and not pixel data.
    static const auto vertical = load(Qt::Vertical);
    static const auto horizontal = load(Qt::Horizontal);
    return orientation == Qt::Horizontal ? horizontal : vertical;
}

} // namespace

ImageScroller::ImageScroller(Qt::Orientation orientation, QWidget* parent) : CustomDrawnScroller(orientation, parent) {}

void ImageScroller::setImage(Image which, const QImage& image)
{
    m_images[which] = image;
    update();
}

void ImageScroller::initImage()
{
    // Only the increase image is tested, yet the whole set is assigned. Another piece set before
    // the first paint is therefore overwritten unless the increase image has been set as well.
    if (m_images[IncreaseImage].isNull()) {
        m_images = classImages(orientation());
    }
}

QString ImageScroller::resourceName(Image which, Qt::Orientation orientation)
{
    // Indexed by the Image enum, so the order must match it: KnobMidImage is 4 and picks
    // "KnobMiddle", KnobLeftImage is 5 and picks "KnobLeft". A new enum value needs its name at
    // the same position.
    static const char* const names[ImageCount] = {
        "TogetherIncrement",
        "TogetherIncrementHighlight",
        "TogetherDecrement",
        "TogetherDecrementHighlight",
        "KnobMiddle",
        "KnobLeft",
        "KnobRight",
        "Background",
        "NotTogetherIncrement",
        "NotTogetherIncrementHighlight",
        "NotTogetherDecrement",
        "NotTogetherDecrementHighlight",
        "ArrowOtherSideEndPart",
    };
    return QLatin1String(orientation == Qt::Horizontal ? "HScrollBarV" : "ScrollBarV") + QLatin1String(names[which]) +
           QLatin1String(".png");
}

bool ImageScroller::isArrowTogether(const QRectF& D, const QRectF& I, Qt::Orientation orientation)
{
    // 5 points of slack; both orientations measure by the decrement part.
    if (orientation == Qt::Horizontal) {
        // With a decrement part 16 wide at x 0, an increment part at x 16 is together, since 16 is
        // within 21. One at x 184 is apart.
        return std::abs(I.x() - D.x()) <= D.width() + 5;
    }
    return std::abs(D.y() - I.y()) <= D.height() + 5;
}

QRectF ImageScroller::decrementArrowRect(Qt::Orientation orientation, bool together, const QRectF& R,
                                         const QSizeF& image)
{
    const qreal iw = image.width(), ih = image.height();
    if (!together) {
        // Apart, the image keeps its own length from the start of the part and is stretched only
        // across the bar.
        return QRectF(R.x(), R.y(), R.width(), ih);
    }
    // Together: the arrow ends where its part ends, whatever its length.
    if (orientation == Qt::Horizontal) {
        // A part 16 wide at x 100 with an image 20 wide gives x 96 to 116, so the extra 4 points
        // reach back over what lies before the arrow.
        return QRectF(R.x() - (iw - R.width()), R.y(), iw, R.height());
    }
    return QRectF(R.x(), R.y() - (ih - R.height()), R.width(), ih);
}

QRectF ImageScroller::incrementArrowRect(Qt::Orientation orientation, bool together, const QRectF& R,
                                         const QSizeF& image)
{
    if (together) {
        return R;
    }
    // Apart: a longer image ends where its part ends, a shorter one starts where it starts.
    if (orientation == Qt::Horizontal) {
        // For a part 16 wide at x 184, an image 20 wide covers x 180 to 200 and one 12 wide covers
        // x 184 to 196.
        return QRectF(R.x() - std::max<qreal>(0, image.width() - R.width()), R.y(), image.width(), R.height());
    }
    return QRectF(R.x(), R.y() - std::max<qreal>(0, image.height() - R.height()), R.width(), image.height());
}

QRectF ImageScroller::farEndCapRect(Qt::Orientation orientation, const QRectF& R, const QSizeF& cap)
{
    // The cap keeps its own length along the bar and takes the thickness of the decrement part.
    return orientation == Qt::Horizontal ? QRectF(0, 0, cap.width(), R.height())
                                         : QRectF(0, 0, R.width(), cap.height());
}

std::array<QRectF, 3> ImageScroller::knobPieceRects(Qt::Orientation orientation, bool together, const QRectF& knob,
                                                    const QSizeF& start, const QSizeF& middle, const QSizeF& end)
{
    QRectF K = knob;
    if (orientation == Qt::Horizontal) {
        // The caps keep their own widths and the middle takes the rest: a knob 50 wide with caps
        // of 6 leaves 38. If the knob is shorter than its caps, the middle width turns negative,
        // and drawKnob skips that empty rectangle.
        return {QRectF(K.x(), K.y(), start.width(), start.height()),
                QRectF(K.x() + start.width(), K.y(), K.width() - start.width() - end.width(), middle.height()),
                QRectF(K.x() + K.width() - end.width(), K.y(), end.width(), end.height())};
    }
    // Only the vertical knob is inset. One 40 high becomes 35 high starting 1 point lower when the
    // arrows are together, or 36 high starting 2 points lower when they are apart.
    if (together) {
        K.adjust(0, 1, 0, -4);
    } else {
        K.adjust(0, 2, 0, -2);
    }
    return {QRectF(K.x(), K.y(), K.width(), start.height()),
            QRectF(K.x(), K.y() + start.height(), K.width(), K.height() - start.height() - end.height()),
            QRectF(K.x(), K.y() + K.height() - end.height(), K.width(), end.height())};
}

void ImageScroller::showRect(const QRectF&) const {}

void ImageScroller::paintEvent(QPaintEvent*)
{
    // Has to come before any drawing, because the constructor loads no images.
    initImage();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF slot = partRect(ScrollerKnobSlot);
    if (!m_images[Background].isNull()) {
        painter.drawImage(slot, m_images[Background]);
    } else {
        drawPlatformParts(painter,
                          QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage);
    }
    // Arrow images may reach past their parts into the slot, so they go over it, and the knob goes
    // over both.
    drawArrow(painter, false);
    drawArrow(painter, true);
    drawKnob(painter);
}

void ImageScroller::drawArrow(QPainter& painter, bool increment) const
{
    const QRectF D = partRect(ScrollerDecrementLine);
    const QRectF I = partRect(ScrollerIncrementLine);
    const bool together = isArrowTogether(D, I, orientation());
    // Pressed means that the hit part is this very arrow, so at most one of the two is drawn
    // highlighted.
    const bool pressed = hitPart() == (increment ? ScrollerIncrementLine : ScrollerDecrementLine);
    Image which;
    if (increment) {
        which = together ? (pressed ? IncreaseHightlightImage : IncreaseImage)
                         : (pressed ? NIncreaseHightlightImage : NIncreaseImage);
    } else {
        which = together ? (pressed ? DecreaseHightlightImage : DecreaseImage)
                         : (pressed ? NDecreaseHightlightImage : NDecreaseImage);
    }
    const QImage& image = m_images[which];
    if (image.isNull()) {
        return; // nothing for this arrow, the far-end cap included
    }
    if (increment) {
        painter.drawImage(incrementArrowRect(orientation(), together, I, sizeOf(image)), image);
        return;
    }
    const QImage& cap = m_images[ArrowOtherSiderEndPartImage];
    // The cap is drawn with the decrement arrow alone, so it appears once per paint, and before
    // the arrow, which covers it where they meet.
    if (together && !cap.isNull()) {
        painter.drawImage(farEndCapRect(orientation(), D, sizeOf(cap)), cap);
    }
    painter.drawImage(decrementArrowRect(orientation(), together, D, sizeOf(image)), image);
}

void ImageScroller::drawKnob(QPainter& painter) const
{
    const QRectF K = partRect(ScrollerKnob);
    // The start cap stands for the whole knob: without it the style draws the knob, even if the
    // other two pieces are set.
    if (m_images[KnobLeftImage].isNull() || (isHorizontal() && K.width() < 1)) {
        drawPlatformParts(painter, QStyle::SC_ScrollBarSlider);
        return;
    }
    const bool together =
        isArrowTogether(partRect(ScrollerDecrementLine), partRect(ScrollerIncrementLine), orientation());
    const Image pieces[3] = {KnobLeftImage, KnobMidImage, KnobRightImage};
    const auto rects = knobPieceRects(orientation(), together, K, sizeOf(m_images[KnobLeftImage]),
                                      sizeOf(m_images[KnobMidImage]), sizeOf(m_images[KnobRightImage]));
    for (int i = 0; i < 3; ++i) {
        if (!m_images[pieces[i]].isNull() && !rects[i].isEmpty()) {
            painter.drawImage(rects[i], m_images[pieces[i]]);
        }
    }
}
