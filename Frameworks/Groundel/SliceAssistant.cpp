/*
 * Draws a slice of a sheet stretched over a rectangle while its caps, the margins at its edges,
 * keep their size. Both draw functions take the same path: prepare fetches the slice, PainterState
 * sets up the painter, splitSpan fits the caps, and drawGrid paints up to nine cells. Three-part
 * drawing is the same grid with two of its columns or rows empty. Coordinates are in points until
 * drawGrid turns the source ones into image pixels.
 */
#include "Groundel/SliceAssistant.h"

#include "Groundel/SlicesManager.h"

#include <QImage>

namespace {

// Splits `length` into (lead, middle, trail) keeping the caps unless they do not fit.
void splitSpan(qreal length, qreal lead, qreal trail, qreal* outLead, qreal* outTrail)
{
    // Caps that do not fit shrink in proportion: length 30 with caps 20 and 40 has factor 0.5 and
    // gives 10 and 20, leaving no middle. The second test keeps the division away from a sum of
    // zero.
    if (lead + trail > length && lead + trail > 0) {
        const qreal factor = length / (lead + trail);
        lead *= factor;
        trail *= factor;
    }
    *outLead = lead;
    *outTrail = trail;
}

struct Prepared {
    QImage image;
    SliceInfo info;
    QSizeF size; // in points
};

// On false the callers draw nothing, and `out` may be only partly filled.
bool prepare(const QString& slice, const QString& sheet, Prepared* out)
{
    SlicesManager& manager = SlicesManager::defaultManager();
    if (!manager.sliceInfo(slice, sheet, &out->info)) {
        manager.sliceNamed(slice, sheet); // logs the miss once
        return false;
    }
    out->image = manager.sliceNamed(slice, sheet);
    if (out->image.isNull()) {
        return false;
    }
    // An image 60 pixels wide at scale 2 is 30 points wide, the unit the caps are used in.
    out->size = QSizeF(out->image.width() / out->info.scale, out->image.height() / out->info.scale);
    return true;
}

// Draws the grid cell (column c, row r) of a 3 × 3 split of source and destination.
void drawGrid(QPainter& painter, const QImage& image, qreal scale, const qreal srcX[4], const qreal srcY[4],
              const qreal dstX[4], const qreal dstY[4])
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QRectF dst(dstX[c], dstY[r], dstX[c + 1] - dstX[c], dstY[r + 1] - dstY[r]);
            // Only the source is multiplied by the scale, since the image is addressed in pixels;
            // the painter's own coordinates stay in points.
            const QRectF src(srcX[c] * scale, srcY[r] * scale, (srcX[c + 1] - srcX[c]) * scale,
                             (srcY[r + 1] - srcY[r]) * scale);
            // Skips the empty columns or rows of a three-part slice, a middle that vanished
            // because the caps fill the destination, and a source middle turned negative by caps
            // larger than the slice.
            if (dst.width() <= 0 || dst.height() <= 0 || src.width() <= 0 || src.height() <= 0) {
                continue;
            }
            painter.drawImage(dst, image, src);
        }
    }
}

// Saves the painter on creation and restores it when the scope ends, so an early return cannot
// leak the mode, opacity or hint into later drawing.
class PainterState {
public:
    PainterState(QPainter& painter, QPainter::CompositionMode mode, qreal alpha) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setCompositionMode(mode);
        // Multiplied rather than set, so the painter's own fading still counts: 0.5 already there
        // with alpha 0.5 draws at 0.25.
        m_painter.setOpacity(m_painter.opacity() * alpha);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    ~PainterState() { m_painter.restore(); }

private:
    QPainter& m_painter;
};

} // namespace

void SliceAssistant::draw3PartImage(QPainter& painter, const QRectF& destination, const QString& slice,
                                    const QString& sheet, QPainter::CompositionMode compositing, qreal alpha, bool)
{
    Prepared p;
    // Tested before the painter is touched; an empty destination does not even look the slice up.
    if (destination.isEmpty() || !prepare(slice, sheet, &p)) {
        return;
    }
    PainterState state(painter, compositing, alpha);
    const QSizeF size = p.size;
    if (p.info.vertical) {
        qreal top, bottom;
        splitSpan(destination.height(), p.info.caps.top(), p.info.caps.bottom(), &top, &bottom);
        // Repeated edges make the outer columns zero wide, so only the middle column, the full
        // width, is drawn.
        const qreal srcX[4] = {0, 0, size.width(), size.width()};
        // The source keeps the full caps while the destination uses the fitted ones, so a cap that
        // does not fit is squeezed and not cut off.
        const qreal srcY[4] = {0, p.info.caps.top(), size.height() - p.info.caps.bottom(), size.height()};
        const qreal dstX[4] = {destination.left(), destination.left(), destination.right(), destination.right()};
        const qreal dstY[4] = {destination.top(), destination.top() + top, destination.bottom() - bottom,
                               destination.bottom()};
        drawGrid(painter, p.image, p.info.scale, srcX, srcY, dstX, dstY);
        return;
    }
    qreal left, right;
    splitSpan(destination.width(), p.info.caps.left(), p.info.caps.right(), &left, &right);
    // The horizontal case swaps the roles: three real columns, and the middle row spans the whole
    // height.
    const qreal srcX[4] = {0, p.info.caps.left(), size.width() - p.info.caps.right(), size.width()};
    const qreal srcY[4] = {0, 0, size.height(), size.height()};
    const qreal dstX[4] = {destination.left(), destination.left() + left, destination.right() - right,
                           destination.right()};
    const qreal dstY[4] = {destination.top(), destination.top(), destination.bottom(), destination.bottom()};
    drawGrid(painter, p.image, p.info.scale, srcX, srcY, dstX, dstY);
}

void SliceAssistant::draw9PartImage(QPainter& painter, const QRectF& destination, const QString& slice,
                                    const QString& sheet, QPainter::CompositionMode compositing, qreal alpha, bool)
{
    Prepared p;
    if (destination.isEmpty() || !prepare(slice, sheet, &p)) {
        return;
    }
    PainterState state(painter, compositing, alpha);
    const QSizeF size = p.size;
    const QMarginsF caps = p.info.caps;
    qreal left, right, top, bottom;
    // Each axis is fitted on its own, so caps can shrink across while they keep their size down.
    splitSpan(destination.width(), caps.left(), caps.right(), &left, &right);
    splitSpan(destination.height(), caps.top(), caps.bottom(), &top, &bottom);
    const qreal srcX[4] = {0, caps.left(), size.width() - caps.right(), size.width()};
    const qreal srcY[4] = {0, caps.top(), size.height() - caps.bottom(), size.height()};
    // A 30 × 30 slice with caps of 10, drawn at the origin into 100 × 40, has columns at 0, 10,
    // 90, 100 and rows at 0, 10, 30, 40. The corners stay 10 × 10 and the 10 × 10 centre stretches
    // to 80 × 20.
    const qreal dstX[4] = {destination.left(), destination.left() + left, destination.right() - right,
                           destination.right()};
    const qreal dstY[4] = {destination.top(), destination.top() + top, destination.bottom() - bottom,
                           destination.bottom()};
    drawGrid(painter, p.image, p.info.scale, srcX, srcY, dstX, dstY);
}
