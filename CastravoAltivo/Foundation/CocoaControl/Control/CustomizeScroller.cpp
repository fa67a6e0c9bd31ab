/*
 * Paints a scroller in three layers, slot, arrows and knob, choosing for each between images and
 * the platform's parts, with a flat colour as a further choice for the slot. Two static functions
 * cut the slot and knob images into end caps and a middle, so that the caps keep their length
 * along the scroller while the middle stretches. The constructor leaves both drawing flags off,
 * which selects the images; awakeFromNib turns them on for the flat slot and the platform knob.
 * Pointer enter and leave set the flag that picks the knob image.
 */
#include "Foundation/CocoaControl/Control/CustomizeScroller.h"

#include "Basterra/IM_Logger.h"
#include "Groundel/SlicesManager.h"

#include <QHash>
#include <QPaintEvent>

#include <cmath>

namespace {

// The class-wide slices, kept once found: a later theme change does not refetch them.
QImage windowSlice(const QString& name)
{
    static QHash<QString, QImage> cache;
    auto found = cache.constFind(name);
    if (found != cache.cend()) {
        return found.value();
    }
    const QImage slice = SlicesManager::defaultManager().sliceNamed(name, QStringLiteral("window"));
    // A null result is not stored, so a slice that could not be found is looked up again on the
    // next call. The name alone serves as the key because the sheet is fixed.
    if (!slice.isNull()) {
        cache.insert(name, slice);
    }
    return slice;
}

qreal halfCap(qreal length)
{
    // For whole lengths above 0 this leaves a middle of 1 or 2 points between two equal caps: 9
    // gives caps of 4 and a middle of 1, 10 gives caps of 4 and a middle of 2.
    return std::trunc((length - 1) / 2);
}

} // namespace

CustomizeScroller::CustomizeScroller(Qt::Orientation orientation, QWidget* parent)
    : CustomDrawnScroller(orientation, parent)
{
    // WA_Hover has Qt repaint the scroller when the pointer enters or leaves, which makes the
    // change of m_highlighted visible; the handlers below set the flag without calling update
    // themselves.
    setAttribute(Qt::WA_Hover);
    initImage();
}

void CustomizeScroller::awakeFromNib()
{
    m_drawSlot = true;
    m_drawSystemKnob = true;
    m_slotColor = ThemeColor::slotColor();
    m_highlighted = false;
    initImage();
}

void CustomizeScroller::initImage()
{
    // While no increase arrow is set, each call replaces the knob and background images, even ones
    // given through the setters. Custom images must therefore be set after awakeFromNib.
    if (!m_increaseImage.isNull()) {
        return;
    }
    m_knobImage = windowSlice(QStringLiteral("scroller_knob_"));
    m_knobHightlightImage = windowSlice(QStringLiteral("scroller_knob_hightlight_"));
    m_bkImage = windowSlice(isHorizontal() ? QStringLiteral("h_background_") : QStringLiteral("v_background_"));
}

CustomizeScroller::Pieces CustomizeScroller::slotPieces(Qt::Orientation orientation, const QRectF& S,
                                                        const QSizeF& image, qreal knobWidth)
{
    const qreal iw = image.width(), ih = image.height();
    if (S.width() == 0 || S.height() == 0 || iw <= 0 || ih <= 0) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        const qreal c = halfCap(iw);
        if (knobWidth <= 0) {
            return {{QRectF(c, 0, iw - 2 * c, S.height()), S}};
        }
        // An image 9 wide over a slot 100 wide puts the caps at 0 to 4 and 96 to 100, and
        // stretches the single middle point over 4 to 96.
        return {{QRectF(0, 0, c, ih), QRectF(0, 0, c, S.height())},
                {QRectF(iw - c, 0, c, ih), QRectF(S.width() - c, 0, c, S.height())},
                {QRectF(c, 0, iw - 2 * c, ih), QRectF(c, 0, S.width() - 2 * c, S.height())}};
    }
    const qreal c = halfCap(ih);
    return {{QRectF(0, 0, iw, c), QRectF(0, 0, S.width(), c)},
            {QRectF(0, ih - c, iw, c), QRectF(0, S.height() - c, S.width(), c)},
            {QRectF(0, c, iw, ih - 2 * c), QRectF(0, c, S.width(), S.height() - 2 * c)}};
}

CustomizeScroller::Pieces CustomizeScroller::knobPieces(Qt::Orientation orientation, const QRectF& K,
                                                        const QSizeF& image)
{
    const qreal iw = image.width(), ih = image.height();
    if (K.width() < 8 || K.height() < 8 || iw <= 0 || ih <= 0) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        const qreal c = halfCap(iw);
        // An image 10 high in a knob 16 high at y = 2 starts at 5. An image thicker than the knob
        // sticks out equally on both sides.
        const qreal y0 = K.y() + (K.height() - ih) / 2;
        return {{QRectF(0, 0, c, ih), QRectF(K.x(), y0, c, ih)},
                {QRectF(iw - c, 0, c, ih), QRectF(K.x() + K.width() - c, y0, c, ih)},
                {QRectF(c, 0, iw - 2 * c, ih), QRectF(K.x() + c, y0, K.width() - 2 * c, ih)}};
    }
    // An image 21 high gives caps of 10, so a knob 60 high stretches the 1-point middle over 40.
    const qreal c = halfCap(ih);
    const qreal x0 = K.x() + (K.width() - iw) / 2;
    return {{QRectF(0, 0, iw, c), QRectF(x0, K.y(), iw, c)},
            {QRectF(0, ih - c, iw, c), QRectF(x0, K.y() + K.height() - c, iw, c)},
            {QRectF(0, c, iw, ih - 2 * c), QRectF(x0, K.y() + c, iw, K.height() - 2 * c)}};
}

void CustomizeScroller::showRect(const QRectF& rect) const
{
    IM_Logger::share().logDebug("rect width:%f height:%f x:%f y:%f", rect.width(), rect.height(), rect.x(), rect.y());
}

void CustomizeScroller::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The knob comes after the slot because the slot's fill would otherwise cover it.
    drawKnobSlot(painter);
    drawArrows(painter);
    drawKnob(painter);
}

void CustomizeScroller::enterEvent(QEnterEvent* event)
{
    m_highlighted = true;
    CustomDrawnScroller::enterEvent(event);
}

void CustomizeScroller::leaveEvent(QEvent* event)
{
    m_highlighted = false;
    CustomDrawnScroller::leaveEvent(event);
}

void CustomizeScroller::drawKnobSlot(QPainter& painter) const
{
    const QRectF S = partRect(ScrollerKnobSlot);
    // The flat colour takes precedence over a background image. With the flag off, a missing image
    // or an empty slot rectangle leads to the platform's groove and page areas.
    if (m_drawSlot) {
        painter.fillRect(S, m_slotColor.isNull() ? palette().color(QPalette::Window) : m_slotColor.color());
        return;
    }
    if (!m_bkImage.isNull() && S.width() != 0 && S.height() != 0) {
        drawImagePieces(
            painter, m_bkImage,
            slotPieces(orientation(), S, m_bkImage.deviceIndependentSize(), partRect(ScrollerKnob).width()));
        return;
    }
    drawPlatformParts(painter, QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage);
}

void CustomizeScroller::drawArrows(QPainter& painter) const
{
    if (m_increaseImage.isNull() || m_increaseHightlightImage.isNull() || m_decreaseImage.isNull() ||
        m_decreaseHightlightImage.isNull()) {
        drawPlatformParts(painter, QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine);
        return;
    }
    const ScrollerPart hit = hitPart();
    const QRectF D = partRect(ScrollerDecrementLine);
    const QImage& decrease = hit == ScrollerDecrementLine ? m_decreaseHightlightImage : m_decreaseImage;
    const QRectF I = partRect(ScrollerIncrementLine);
    const QImage& increase = hit == ScrollerIncrementLine ? m_increaseHightlightImage : m_increaseImage;
    if (isHorizontal()) {
        painter.drawImage(QRectF(D.x() - 4, D.y(), D.width() + 4, D.height()), decrease);
        painter.drawImage(I, increase);
    } else {
        painter.drawImage(QPointF(D.x(), D.y() + D.height() + 1), decrease);
        painter.drawImage(QPointF(I.x(), I.y() + I.height()), increase);
    }
}

void CustomizeScroller::drawKnob(QPainter& painter) const
{
    if (m_drawSystemKnob) {
        drawPlatformParts(painter, QStyle::SC_ScrollBarSlider);
        return;
    }
    const QImage& image = m_highlighted ? m_knobHightlightImage : m_knobImage;
    // The plain image is required even while the lit one is chosen, and a missing lit image leaves
    // the knob out while the scroller is highlighted. Unlike the slot, this path has no platform
    // fallback.
    if (m_knobImage.isNull() || image.isNull()) {
        return;
    }
    drawImagePieces(painter, image, knobPieces(orientation(), partRect(ScrollerKnob), image.deviceIndependentSize()));
}
