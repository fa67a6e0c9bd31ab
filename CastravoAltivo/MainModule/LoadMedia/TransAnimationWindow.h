#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QVariantAnimation;

// Keys of one fly-in description: "thumbnail" (QImage), "fromRect" and "toRect" (QRectF).
inline const QString kTransAnimationThumbnailKey = QStringLiteral("thumbnail");
inline const QString kTransAnimationFromRectKey = QStringLiteral("fromRect");
inline const QString kTransAnimationToRectKey = QStringLiteral("toRect");

// A transparent, frameless window in which thumbnails fly from one rectangle to another: each is
// shown as a rounded picture that shrinks away, comes back as a round badge, and flies along a
// curve towards its target while it fades. The window closes itself (and is deleted) when the
// first animation ends. Rectangles and positions are in the window's coordinates with the origin
// at the bottom left. GUI thread.
class TransAnimationWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDurationSeconds = 1.1;
    static constexpr uint kBorderWidth = 5;

    // What one layer shows at a moment of its animation.
    struct LayerState {
        QImage contents;
        QSizeF bounds;
        QPointF position; // centre, bottom-left coordinates
        qreal opacity = 1;
    };

    // A window over `contentRect` (screen coordinates).
    explicit TransAnimationWindow(const QRect& contentRect, QWidget* parent = nullptr);
    ~TransAnimationWindow() override;

    // One animation per description, in order; a missing rectangle counts as the zero rectangle.
    void animateImages(const QList<QVariantMap>& descriptions);
    void animateImage(const QImage& image, const QRectF& from, const QRectF& to);

    int layerCount() const { return int(m_layers.size()); }
    // The layer's look `seconds` into its animation.
    LayerState layerStateAt(int index, double seconds) const;
    QRectF layerFromRect(int index) const;
    QRectF layerToRect(int index) const;
    bool isLayerAnimating(int index) const;
    // Holds every animation at `seconds`, for pictures of a moment.
    void freezeAt(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layer;
    void animationDidStop();

    QList<std::shared_ptr<Layer>> m_layers;
    bool m_closing = false;
};
