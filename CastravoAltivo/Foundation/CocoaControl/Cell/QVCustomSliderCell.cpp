/*
 * Draws a slider's track, filled part and knob from images that are cut into pieces, so that the
 * rounded ends keep their length while a one-point strip stretches between them. The static
 * methods turn a SliderGeometry and the image sizes into source and target rectangles, and drawBar
 * and drawKnob paint them. The filled part belongs to drawKnob because its length follows the knob
 * rectangle. The pressed flag, set by startTracking and cleared by stopTracking, selects the knob
 * image and its size.
 */
#include "Foundation/CocoaControl/Cell/QVCustomSliderCell.h"

#include "Foundation/UIManager/UIManager.h"
#include "Groundel/MacOSXManager.h"

#include <cmath>

namespace {

// Rounds half away from zero in single precision.
qreal nearest(qreal value)
{
    return std::round(float(value));
}

// Cuts towards zero, so a negative margin shrinks as well: -2.5 gives -2.
qreal whole(qreal value)
{
    return std::trunc(value);
}

QSizeF sizeOf(const QImage& image)
{
    return image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
}

// Half the margin between the knob rectangle and the knob image, across a horizontal track.
qreal horizontalEnd(const SliderGeometry& g, const QVCustomSliderCell::Sizes& s)
{
    // A knob rectangle 21 wide with an image 16 wide gives 5 / 2, cut to 2. The flip argument does
    // not matter here, as it changes only the vertical position.
    return whole((whole(QVCustomSliderCell::knobRectFlipped(g, false).width()) - s.knobNormal.width()) / 2);
}

} // namespace

QVCustomSliderCell::QVCustomSliderCell()
{
    initDefaultParam();
}

// Puts the default slices back, so images given through the setters before this call are lost.
void QVCustomSliderCell::initDefaultParam()
{
    m_sliderTrackImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-313_"));
    m_knobNormalImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-308_"));
    m_knobFocusImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-308_"));
    m_sliderTrackPosImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-310_"));
    m_isPressed = false;
}

// Decides what the horizontal pieces are centred on vertically: the cell height when true, the
// track or the bounds when false. Track, fill and knob image each ask it.
bool QVCustomSliderCell::isOsGreaterthanOrEqualOSX12()
{
    return MacOSXManager::isOsGreaterthanOrEqual(QStringLiteral("10.12.0"));
}

QVCustomSliderCell::Sizes QVCustomSliderCell::sizes() const
{
    // The track ends are inset by the normal knob's size and the knob is placed by the size of the
    // image now shown, so a pressed image of another size does not move the track.
    return {sizeOf(m_sliderTrackImage), sizeOf(m_sliderTrackPosImage), sizeOf(m_knobNormalImage),
            sizeOf(m_isPressed ? m_knobFocusImage : m_knobNormalImage)};
}

QRectF QVCustomSliderCell::knobRectFlipped(const SliderGeometry& g, bool flipped)
{
    QRectF knob = g.knob;
    if (g.hasTickMarks) {
        // Two points taller and two lower on screen, either way up.
        knob.setHeight(knob.height() + 2);
        knob.translate(0, flipped ? 2 : -2);
    }
    return knob;
}

QRectF QVCustomSliderCell::knobRect(const SliderGeometry& geometry) const
{
    return knobRectFlipped(geometry, true);
}

// Lists the pieces as first cap, stretched strip, last cap. For a horizontal track image 11 wide
// and a target 100 wide, c is 5: the caps take source columns 0 to 5 and 6 to 11 at their own
// width, and column 5 fills the 90 between them.
SliderCell::Pieces QVCustomSliderCell::trackPieces(const SliderGeometry& g, const Sizes& s)
{
    // A copy, because the vertical case shifts it to the middle of the bounds.
    QRectF T = g.track;
    const qreal tw = s.track.width(), th = s.track.height();
    if (g.orientation == Qt::Vertical) {
        const qreal e = whole(s.knobNormal.height() / 2);
        const qreal X = T.x() + (T.width() - tw) / 2, W = tw;
        T.translate(0, nearest((g.bounds.height() - T.height()) / 2));
        const qreal Y = T.y() + e, H = T.height() - 2 * e;
        const qreal c = whole((th - 1) / 2);
        return {{QRectF(0, 0, tw, c), QRectF(X, Y, W, c)},
                {QRectF(0, c, tw, 1), QRectF(X, Y + c, W, H - 2 * c)},
                {QRectF(0, c + 1, tw, th - c - 1), QRectF(X, Y + H - c, W, c)}};
    }
    const qreal e = horizontalEnd(g, s);
    const qreal H = th;
    const qreal Y = isOsGreaterthanOrEqualOSX12() ? nearest((g.cellSize.height() - th) / 2)
                                                  : T.y() + nearest((g.bounds.height() - th) / 2);
    const qreal X = T.x() + e, W = T.width() - 2 * e;
    const qreal c = whole((tw - 1) / 2);
    return {{QRectF(0, 0, c, th), QRectF(X, Y, c, H)},
            {QRectF(c, 0, 1, th), QRectF(X + c, Y, W - 2 * c, H)},
            {QRectF(c + 1, 0, tw - c - 1, th), QRectF(X + W - c, Y, c, H)}};
}

// Centres the knob image on the knob rectangle along the track and on the track or cell across it.
// With a cell 24 high and an image 16 high, the newer horizontal rule gives a lower edge of 24 - 4
// = 20, and the returned rectangle starts at 20 - 16 = 4.
QRectF QVCustomSliderCell::knobImageRect(const SliderGeometry& g, const QRectF& K, const Sizes& s)
{
    const QRectF& T = g.track;
    const qreal kw = s.knob.width(), kh = s.knob.height();
    // (px, py) is the image's lower-left corner.
    qreal px, py;
    if (g.orientation == Qt::Vertical) {
        px = T.x() + nearest((T.width() - kw) / 2);
        py = K.y() + K.height() - nearest((K.height() - kh) / 2);
    } else {
        px = K.x() + nearest((K.width() - kw) / 2);
        const qreal ch = g.cellSize.height();
        py = isOsGreaterthanOrEqualOSX12() ? ch - nearest((ch - kh) / 2)
                                           : T.y() + T.height() - nearest((T.height() - kh) / 2);
    }
    return QRectF(px, py - kh, kw, kh);
}

// Gives two pieces, a cap at the minimum end and a strip up to the knob's centre. There is no cap
// at the knob's end, since drawKnob paints the knob image over it.
SliderCell::Pieces QVCustomSliderCell::fillPieces(const SliderGeometry& g, const QRectF& K, const Sizes& s)
{
    if (g.hasTickMarks || !g.enabled) {
        return {};
    }
    const QRectF& T = g.track;
    const qreal pw = s.fill.width(), ph = s.fill.height();
    if (g.orientation == Qt::Vertical) {
        const qreal e = whole(s.knobNormal.height() / 2);
        const QRectF F(T.x() + (T.width() - pw) / 2, T.y() + e, pw, T.height() - 2 * e);
        if (F.height() <= 0) {
            return {};
        }
        const qreal bottom = F.y() + F.height();
        const qreal c = std::min(F.height() - 1, whole((ph - 1) / 2));
        const QRectF knobImage = knobImageRect(g, K, s);
        // The strip ends at the centre of the knob image, not of the knob rectangle, and runs down
        // from there to the cap at the bottom.
        const qreal centre = knobImage.bottom() - s.knob.height() / 2;
        return {{QRectF(0, 0, pw, c), QRectF(F.x(), bottom - c, pw, c)},
                {QRectF(0, c, pw, 1), QRectF(F.x(), centre, pw, bottom - c - centre)}};
    }
    const qreal e = horizontalEnd(g, s);
    const qreal y =
        isOsGreaterthanOrEqualOSX12() ? nearest((g.cellSize.height() - ph) / 2) : T.y() + (T.height() - ph) / 2;
    const qreal x = T.x() + e;
    // From the inset track start to the knob's centre: with x at 2 and a knob at 40 that is 20
    // wide, W is 48. Nothing is filled while the centre has not passed the inset.
    const qreal W = K.x() + K.width() / 2 - x;
    if (W <= 0) {
        return {};
    }
    // A short fill cuts the cap to leave a point for the strip: W of 3 with an image 11 wide gives
    // c = 2 instead of 5.
    const qreal c = std::min(W - 1, whole((pw - 1) / 2));
    return {{QRectF(0, 0, c, ph), QRectF(x, y, c, ph)}, {QRectF(c, 0, 1, ph), QRectF(x + c, y, W - c, ph)}};
}

void QVCustomSliderCell::drawBar(QPainter& painter, const SliderGeometry& g) const
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawImagePieces(painter, m_sliderTrackImage, trackPieces(g, sizes()));
    if (g.hasTickMarks) {
        for (const QRectF& tick : g.tickRects) {
            painter.fillRect(tick, Qt::white);
        }
    }
    painter.restore();
}

void QVCustomSliderCell::drawKnob(QPainter& painter, const SliderGeometry& g, const QRectF& K) const
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(g.enabled ? 1.0 : 0.6);
    const Sizes s = sizes();
    // The fill goes first so that the knob covers its end. It is empty for a disabled slider, so
    // the reduced opacity shows on the knob alone.
    drawImagePieces(painter, m_sliderTrackPosImage, fillPieces(g, K, s));
    const QImage& knob = m_isPressed ? m_knobFocusImage : m_knobNormalImage;
    if (!knob.isNull()) {
        painter.drawImage(knobImageRect(g, K, s), knob);
    }
    painter.restore();
}
