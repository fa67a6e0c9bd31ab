/*
 * Draws images in pieces so that the middle stretches between the caps, and adds a few path checks
 * and a timecode formatter. The visible-rectangle functions lay their pieces out from the bottom
 * left and pass them to drawUpright, which flips them for the painter; the other drawing functions
 * use painter coordinates directly. Image sizes are counted in points, so source rectangles are
 * scaled by the device pixel ratio before drawing.
 */
#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include "Platform/Geometry.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Draws the source rectangle of the image (bottom-left coordinates in points) into the
// destination (bottom-left coordinates of a view `viewHeight` high), upright.
void drawUpright(QPainter& painter, const QImage& image, const QRectF& destination, const QRectF& source,
                 qreal viewHeight)
{
    // A view narrower than two caps gives some nine-part edges a negative length, and they are
    // dropped here: caps of 9 in a view 10 wide leave 10 - 18 = -8.
    if (destination.width() <= 0 || destination.height() <= 0 || source.width() <= 0 || source.height() <= 0) {
        return;
    }
    const qreal ratio = image.devicePixelRatio();
    const QRectF src = Geometry::flipped(source, image.height() / ratio);
    painter.drawImage(Geometry::flipped(destination, viewHeight), image,
                      QRectF(src.x() * ratio, src.y() * ratio, src.width() * ratio, src.height() * ratio));
}

} // namespace

QSizeF imagePointSize(const QImage& image)
{
    return QSizeF(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
}

void drawThreePartImage(QPainter& painter, const QRectF& rect, const QImage& head, const QImage& body,
                        const QImage& tail, bool vertical)
{
    if (head.isNull() || body.isNull() || tail.isNull() || rect.isEmpty()) {
        return;
    }
    const QSizeF h = imagePointSize(head);
    const QSizeF t = imagePointSize(tail);
    if (vertical) {
        // The head is served first and the tail gets what is left, so neither leaves the
        // rectangle: in a height of 10, a head and tail of 8 each get 8 and 2, and the body 0.
        const qreal headHeight = std::min(h.height(), rect.height());
        const qreal tailHeight = std::min(t.height(), rect.height() - headHeight);
        painter.drawImage(QRectF(rect.x(), rect.y(), rect.width(), headHeight), head);
        painter.drawImage(
            QRectF(rect.x(), rect.y() + headHeight, rect.width(), rect.height() - headHeight - tailHeight), body);
        painter.drawImage(QRectF(rect.x(), rect.bottom() - tailHeight, rect.width(), tailHeight), tail);
        return;
    }
    const qreal headWidth = std::min(h.width(), rect.width());
    const qreal tailWidth = std::min(t.width(), rect.width() - headWidth);
    painter.drawImage(QRectF(rect.x(), rect.y(), headWidth, rect.height()), head);
    painter.drawImage(QRectF(rect.x() + headWidth, rect.y(), rect.width() - headWidth - tailWidth, rect.height()),
                      body);
    painter.drawImage(QRectF(rect.right() - tailWidth, rect.y(), tailWidth, rect.height()), tail);
}

QImage drawThreePartBezel(QPainter& painter, const QRectF& frame, const QImage& left, const QImage& middle,
                          const QImage& right, const QImage& fallbackLeft, const QImage& fallbackMiddle,
                          const QImage& fallbackRight)
{
    // One missing piece switches the whole set to the fallback, so pieces of the two sets are
    // never mixed.
    const bool own = !left.isNull() && !middle.isNull() && !right.isNull();
    const QImage& l = own ? left : fallbackLeft;
    const QImage& m = own ? middle : fallbackMiddle;
    const QImage& r = own ? right : fallbackRight;
    if (l.isNull() || m.isNull() || r.isNull()) {
        return {};
    }
    // The strip takes the left piece's height and sits at the top of the frame; the frame's own
    // height is not used.
    drawThreePartImage(painter, QRectF(frame.x(), frame.y(), frame.width(), imagePointSize(l).height()), l, m, r,
                       false);
    return l;
}

void drawImage3PartInVisibleRectOfViewBounds(QPainter& painter, const QImage& image, bool horizontal,
                                             const QRectF& visibleRect, const QRectF& viewBounds)
{
    if (image.isNull()) {
        return;
    }
    const int W = int(viewBounds.width());
    const int H = int(viewBounds.height());
    const QSizeF size = imagePointSize(image);
    // The visible rectangle in the view's bottom-left coordinates.
    const QRectF visible = Geometry::flipped(visibleRect.translated(-viewBounds.topLeft()), H);

    QRectF destinations[3];
    QRectF sources[3];
    QRectF clip;
    if (horizontal) {
        // Leaves a centre of 1 or 2 points for a whole-numbered width: 21 gives caps of 10 and a
        // centre of 1, 20 gives caps of 9 and a centre of 2.
        const int cap = int((size.width() - 1) * 0.5);
        const int centre = int(size.width() - 2 * cap);
        // Caps are squeezed in a narrow view so that a middle remains: with caps of 9 and W = 11
        // both are drawn 5 wide around a middle of 1.
        const int drawnCap = std::min(cap, (W - 1) / 2);
        const int drawnMiddle = W - 2 * drawnCap;
        destinations[0] = QRectF(0, 0, drawnCap, H);
        destinations[1] = QRectF(drawnCap, 0, drawnMiddle, H);
        destinations[2] = QRectF(W - drawnCap, 0, drawnCap, H);
        sources[0] = QRectF(0, 0, cap, size.height());
        sources[1] = QRectF(cap, 0, centre, size.height());
        sources[2] = QRectF(cap + centre, 0, cap, size.height());
        // The 2 extra points make up for both truncations: a visible range from 3.7 to 8.3 becomes
        // 3 to 9.
        clip = QRectF(int(visible.x()), 0, int(visible.width()) + 2, H);
    } else {
        const int cap = int((size.height() - 1) * 0.5);
        const int centre = int(size.height() - 2 * cap);
        // Rows count from the bottom here, so piece 0 is the bottom cap and piece 2 the top one.
        destinations[0] = QRectF(0, 0, W, cap);
        destinations[1] = QRectF(0, cap, W, H - 2 * cap);
        destinations[2] = QRectF(0, H - cap, W, cap);
        sources[0] = QRectF(0, 0, size.width(), cap);
        sources[1] = QRectF(0, cap, size.width(), centre);
        sources[2] = QRectF(0, cap + centre, size.width(), cap);
        clip = QRectF(0, int(visible.y()), W, int(visible.height()) + 2);
    }

    painter.save();
    painter.translate(viewBounds.topLeft());
    for (int i = 0; i < 3; ++i) {
        // A cap that touches the clip is drawn whole, since a trimmed destination with a full
        // source would squash it; a piece outside the clip is skipped.
        const QRectF met = destinations[i].intersected(clip);
        if (met.isEmpty()) {
            continue;
        }
        // The middle is drawn into what is visible only, always from the whole middle source.
        drawUpright(painter, image, i == 1 ? met : destinations[i], sources[i], H);
    }
    painter.restore();
}

void drawImage9PartInVisibleRectOfViewBounds(QPainter& painter, const QImage& image, const QRectF& visibleRect,
                                             const QRectF& viewBounds)
{
    if (image.isNull()) {
        return;
    }
    const int W = int(viewBounds.width());
    const int H = int(viewBounds.height());
    const QSizeF size = imagePointSize(image);
    // The same cap rule as for three parts, in both directions; here the centre keeps its
    // fraction, so 20.5 points split into 9, 2.5 and 9.
    const int capW = int((size.width() - 1) * 0.5);
    const int capH = int((size.height() - 1) * 0.5);
    const qreal centreW = size.width() - 2 * capW;
    const qreal centreH = size.height() - 2 * capH;
    const qreal midW = W - 2 * capW;
    const qreal midH = H - 2 * capH;
    // Index 0 is the left column or bottom row: with W = 100 and capW = 9 the columns start at 0,
    // 9 and 91 and are 9, 82 and 9 wide.
    const qreal dstX[3] = {0, qreal(capW), qreal(W - capW)};
    const qreal dstW[3] = {qreal(capW), midW, qreal(capW)};
    const qreal dstY[3] = {0, qreal(capH), qreal(H - capH)};
    const qreal dstH[3] = {qreal(capH), midH, qreal(capH)};
    const qreal srcX[3] = {0, qreal(capW), capW + centreW};
    const qreal srcW[3] = {qreal(capW), centreW, qreal(capW)};
    const qreal srcY[3] = {0, qreal(capH), capH + centreH};
    const qreal srcH[3] = {qreal(capH), centreH, qreal(capH)};
    const QRectF visible = Geometry::flipped(visibleRect.translated(-viewBounds.topLeft()), H);
    const QRectF clip(int(visible.x()), int(visible.y()), int(visible.width()) + 2, int(visible.height()) + 2);

    painter.save();
    painter.translate(viewBounds.topLeft());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QRectF destination(dstX[column], dstY[row], dstW[column], dstH[row]);
            const QRectF source(srcX[column], srcY[row], srcW[column], srcH[row]);
            // Only the centre is limited to the visible area; the eight pieces around it are
            // passed on whole, whatever is visible.
            if (row == 1 && column == 1) {
                destination = destination.intersected(clip);
                if (destination.isEmpty()) {
                    continue;
                }
            }
            drawUpright(painter, image, destination, source, H);
        }
    }
    painter.restore();
}

bool FolderExist(const QVariant& object)
{
    // Only a variant that really holds a QString passes; other types are refused even if they
    // could be converted to one.
    return object.typeId() == QMetaType::QString && !object.toString().isEmpty() &&
           QFileInfo(object.toString()).isDir();
}

bool FileExist(const QVariant& object)
{
    if (object.typeId() != QMetaType::QString || object.toString().isEmpty()) {
        return false;
    }
    const QFileInfo info(object.toString());
    // exists() follows links and is false for a dangling one, so isSymLink() lets that count as a
    // file; a link to a folder is refused by isDir().
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

bool ItemWritable(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isWritable();
}

bool ItemReadable(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isReadable();
}

QString timeFormatEx(int64_t milliseconds, int32_t fps)
{
    const int64_t ms = std::max<int64_t>(milliseconds, 0);
    // 0 means 25 frames a second; other rates are held to 1..1000, which keeps 1000 / rate at 1 or
    // more, so the frame division below never divides by zero.
    const int64_t rate = fps == 0 ? 25 : std::clamp<int64_t>(fps, 1, 1000);
    const int64_t hours = ms / 3600000;
    const int64_t minutes = (ms - hours * 3600000) / 60000;
    const int64_t seconds = (ms - hours * 3600000 - minutes * 60000) / 1000;
    // At 25 frames a second a frame lasts 40 ms, so 3723480 ms gives 480 / 40 = 12 and the text
    // 01:02:03:12.
    const int64_t frames = (ms % 1000) / (1000 / rate);
    auto field = [](int64_t value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    return field(hours) + QLatin1Char(':') + field(minutes) + QLatin1Char(':') + field(seconds) + QLatin1Char(':') +
           field(frames);
}

// Here a null piece is left out and a null cap counts as 0 wide, so the middle spreads over its
// place. Caps keep their full width even in a narrow rectangle.
void drawThreePartImage(QPainter& painter, const QRectF& rect, const QImage& left, const QImage& middle,
                        const QImage& right)
{
    auto width = [](const QImage& image) { return image.isNull() ? 0.0 : image.width() / image.devicePixelRatio(); };
    const qreal lw = width(left);
    const qreal rw = width(right);
    if (!left.isNull()) {
        painter.drawImage(QRectF(rect.x(), rect.y(), lw, rect.height()), left);
    }
    if (!middle.isNull() && rect.width() - lw - rw > 0) {
        painter.drawImage(QRectF(rect.x() + lw, rect.y(), rect.width() - lw - rw, rect.height()), middle);
    }
    if (!right.isNull()) {
        painter.drawImage(QRectF(rect.right() - rw, rect.y(), rw, rect.height()), right);
    }
}

void drawImagePieces(QPainter& painter, const QImage& image, const ImagePieces& pieces)
{
    if (image.isNull()) {
        return;
    }
    const qreal scale = image.devicePixelRatio();
    // Drawn in list order, so later pieces cover earlier ones; sources are in points, destinations
    // in painter coordinates.
    for (const auto& [source, destination] : pieces) {
        if (destination.width() > 0 && destination.height() > 0 && source.width() > 0 && source.height() > 0) {
            painter.drawImage(
                destination, image,
                QRectF(source.x() * scale, source.y() * scale, source.width() * scale, source.height() * scale));
        }
    }
}
