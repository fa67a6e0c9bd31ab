// The fly-in animation window at three moments of its flight.

#include "FlyInPage.h"

#include "GalleryDrawing.h"
#include "MainModule/LoadMedia/TransAnimationWindow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {

// Draws a small landscape. The stops at 0.6 and 0.61 lie about one pixel apart at a height of 120
// (72 and 73.2), which gives a sharp horizon instead of a blend.
QImage thumbnail(const QColor& sky, const QColor& ground)
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 120);
    gradient.setColorAt(0, sky);
    gradient.setColorAt(0.6, sky.lighter(150));
    gradient.setColorAt(0.61, ground);
    gradient.setColorAt(1, ground.darker(150));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(250, 220, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(118, 32), 14, 14);
    return image;
}

// Bottom-left rectangles to the picture's top-left ones.
QRectF flippedRect(const QRectF& rect, qreal height)
{
    // The target (370, 270, 50, 30) in a height of 320 has its far edge at 300, so it is drawn at
    // y = 20, near the top.
    return {rect.x(), height - rect.bottom(), rect.width(), rect.height()};
}

} // namespace

bool renderFlyInPage(const QString& output)
{
    const QSize size(440, 320);
    const QRectF target(370, 270, 50, 30);
    const QList<QVariantMap> descriptions{
        {{kTransAnimationThumbnailKey, thumbnail(QColor(70, 130, 200), QColor(70, 120, 60))},
         {kTransAnimationFromRectKey, QRectF(30, 40, 160, 120)},
         {kTransAnimationToRectKey, target}},
        {{kTransAnimationThumbnailKey, thumbnail(QColor(200, 110, 80), QColor(90, 80, 60))},
         {kTransAnimationFromRectKey, QRectF(230, 60, 120, 90)},
         {kTransAnimationToRectKey, target}},
    };
    QList<QPair<QString, QImage>> shots;
    for (const double seconds : {0.15, 0.45, 0.85}) {
        // Each moment gets a fresh window, so no shot depends on how far an earlier one had run.
        QPointer<TransAnimationWindow> window = new TransAnimationWindow(QRect(QPoint(0, 0), size));
        window->animateImages(descriptions);
        // Pins the flight to a given time, so the shot does not depend on how fast the program
        // runs.
        window->freezeAt(seconds);
        QImage shot(size, QImage::Format_ARGB32_Premultiplied);
        shot.fill(QColor(0x2a, 0x27, 0x28));
        QPainter painter(&shot);
        painter.setPen(QPen(QColor(0x60, 0x5c, 0x5d), 1, Qt::DashLine));
        // The outlines go on before the window's picture, so the flying thumbnails cover them.
        for (const QVariantMap& d : descriptions) {
            painter.drawRect(flippedRect(d.value(kTransAnimationFromRectKey).toRectF(), size.height()));
        }
        painter.setPen(QPen(QColor(0x7b, 0x4d, 0xbc), 2));
        painter.drawRect(flippedRect(target, size.height()));
        painter.drawImage(QPoint(0, 0), paintedPicture(*window));
        painter.end();
        shots.append({QStringLiteral("Fly-in at %1 s").arg(seconds, 0, 'f', 2), shot});
        // The QPointer turns null if the window has already been deleted elsewhere, and deleting
        // null does nothing.
        delete window;
    }
    return galleryRow(shots).save(output);
}
