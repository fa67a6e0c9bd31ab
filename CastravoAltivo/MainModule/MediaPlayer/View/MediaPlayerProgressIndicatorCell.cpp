/*
 * Computes and paints the time slider's parts. The slider asks for the knob box first, then passes
 * it to the bar, whose played part ends at the knob's left edge, and to the knob picture, which
 * must be drawn last to lie on top.
 */
#include "MainModule/MediaPlayer/View/MediaPlayerProgressIndicatorCell.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QPainter>

QRectF MediaPlayerProgressIndicatorCell::knobRect(const QRectF& track, double value, double minimum, double maximum)
{
    const double usable = track.width() - 12.0;
    // On a track 212 wide, 500 of 0 to 1000 gives 500 * 200 / 1000 = 100, so the knob spans 100 to
    // 112.
    const double x = maximum > minimum ? (value - minimum) * usable / (maximum - minimum) : 0.0;
    return {x, 0, 12, track.height()};
}

QRectF MediaPlayerProgressIndicatorCell::trackLine(const QRectF& bar)
{
    QRectF r = bar;
    if (r.height() < 21.0) {
        r = QRectF(0, 0, r.width(), 21.0);
    }
    // A bar 30 high puts the line at 13.5. The bar's own y is left out, so bars are expected to
    // start at 0.
    return {r.x(), (r.height() - 3.0) / 2.0, r.width(), 3.0};
}

QRectF MediaPlayerProgressIndicatorCell::sliceRectCenteredIn(const QSizeF& picture, const QRectF& knob)
{
    // In a knob from 100 to 112, a picture 8 wide lands at 102; one 20 wide starts at 100 and is
    // squeezed to 12. Height is never squeezed.
    double x = std::max(knob.x(), knob.x() + (knob.width() - picture.width()) / 2.0);
    double width = picture.width();
    if (x + width > knob.right()) {
        x = knob.x();
        width = knob.width();
    }
    return {x, knob.y() + (knob.height() - picture.height()) / 2.0, width, picture.height()};
}

void MediaPlayerProgressIndicatorCell::drawBarInside(QPainter& painter, const QRectF& bar, const QRectF& knob) const
{
    const QRectF track = trackLine(bar);
    painter.fillRect(track, QColor(45, 41, 42));
    QRectF played = track;
    played.setWidth(knob.x());
    painter.fillRect(played, ThemeColor::orangeLineHighliteColor());
}

void MediaPlayerProgressIndicatorCell::drawKnob(QPainter& painter, const QRectF& knob) const
{
    drawSliceNamed(painter, QStringLiteral("Player_Knob"), knob);
}

void MediaPlayerProgressIndicatorCell::drawSliceNamed(QPainter& painter, const QString& name, const QRectF& knob) const
{
    const QImage image = UIManager::sliceNamedInMain(name);
    if (image.isNull()) {
        return;
    }
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(sliceRectCenteredIn(size, knob), image);
}
