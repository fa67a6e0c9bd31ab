/*
 * Plays the fly-in from one timeline per picture and a function that maps elapsed seconds to a
 * look. animateImage renders both pictures once and starts a QVariantAnimation whose value runs
 * from 0 to kDurationSeconds. Each value change merely asks for a repaint; paintEvent then reads
 * the timelines back and lets layerStateAt work out picture, size, place and opacity. As that look
 * follows from the stored layer and the time alone, freezeAt can hold the window at a chosen
 * moment.
 */
#include "MainModule/LoadMedia/TransAnimationWindow.h"

#include "Foundation/UIManager/ImageExtensions.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <optional>

namespace {

constexpr QSizeF kZero(0, 0);

// Where a value is within one key frame: nullopt outside [begin, begin + length).
std::optional<double> progress(double seconds, double begin, double length)
{
    // The end is excluded so that adjoining frames do not overlap: at 0.3 s the frame from 0 to
    // 0.3 is over, and the one that begins at 0.3 starts with progress 0.
    if (seconds < begin || seconds >= begin + length) {
        return std::nullopt;
    }
    return (seconds - begin) / length;
}

QSizeF lerp(const QSizeF& from, const QSizeF& to, double t)
{
    return from + (to - from) * t;
}

QPointF cubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}

// The ease-out timing of the platform's animations: a cubic Bézier from (0, 0) to (1, 1) through
// (0, 0) and (0.58, 1).
const QEasingCurve& easeOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

struct TransAnimationWindow::Layer {
    QImage roundRect;
    QImage round;
    QRectF from;
    QRectF to;
    // The window's height when the animation was started; the top of the flight curve is measured
    // from it.
    double windowHeight = 0;
    QVariantAnimation* timeline = nullptr; // owned by the window
};

TransAnimationWindow::TransAnimationWindow(const QRect& contentRect, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // close() deletes the object, so it has to be created with new, and a caller's plain pointer
    // dangles once the first animation has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(false);
    setGeometry(contentRect);
}

TransAnimationWindow::~TransAnimationWindow() = default;

void TransAnimationWindow::animateImages(const QList<QVariantMap>& descriptions)
{
    for (const QVariantMap& description : descriptions) {
        animateImage(description.value(kTransAnimationThumbnailKey).value<QImage>(),
                     description.value(kTransAnimationFromRectKey).toRectF(),
                     description.value(kTransAnimationToRectKey).toRectF());
    }
}

void TransAnimationWindow::animateImage(const QImage& image, const QRectF& from, const QRectF& to)
{
    // The badge is as wide as the shorter side of the start rectangle: 160 x 90 gives 90 x 90.
    const double m = std::min(from.width(), from.height());
    auto layer = std::make_shared<Layer>();
    layer->roundRect = ImageFrameDrawer::imageWithRoundRectSize(image, from.size(), kBorderWidth);
    layer->round = ImageFrameDrawer::imageWithRoundSize(image, QSizeF(m, m), kBorderWidth);
    layer->from = from;
    layer->to = to;
    layer->windowHeight = height();
    layer->timeline = new QVariantAnimation(this);
    layer->timeline->setStartValue(0.0);
    layer->timeline->setEndValue(kDurationSeconds);
    layer->timeline->setDuration(int(kDurationSeconds * 1000));
    // The new value is not passed on; paintEvent asks each timeline for its current value.
    connect(layer->timeline, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(layer->timeline, &QVariantAnimation::finished, this, &TransAnimationWindow::animationDidStop);
    m_layers.append(layer);
    layer->timeline->start();
    show();
    raise();
}

TransAnimationWindow::LayerState TransAnimationWindow::layerStateAt(int index, double seconds) const
{
    if (index < 0 || index >= m_layers.size()) {
        return {};
    }
    const Layer& layer = *m_layers.at(index);
    const double m = std::min(layer.from.width(), layer.from.height());
    const QSizeF badge(m, m);
    // The layer's own values: the rounded picture, no size, centred on (w/2, h/2) of the start.
    LayerState state{layer.roundRect, kZero, QPointF(layer.from.width() / 2, layer.from.height() / 2), 1};
    // The rounded picture shrinks and fades: for a 160 x 90 start, 0.15 s gives t = 0.5, a size of
    // 80 x 45 and an opacity of 0.5.
    if (const auto t = progress(seconds, 0.0, 0.3)) {
        state.bounds = lerp(layer.from.size(), kZero, *t);
        state.opacity = 1 - *t;
    }
    // The badge replaces the rounded picture at the moment when the size is zero, so the change of
    // picture is not seen.
    if (progress(seconds, 0.3, 0.8)) {
        state.contents = layer.round;
    }
    if (const auto t = progress(seconds, 0.3, 0.3)) {
        state.opacity = *t;
        state.bounds = lerp(kZero, badge, *t);
    }
    // Takes over at full size exactly where the growing frame ends. At 1.1 s this frame is over
    // too, and the layer falls back to its own zero size, which paintEvent skips.
    if (const auto t = progress(seconds, 0.6, 0.5)) {
        state.opacity = 1 - *t;
        state.bounds = lerp(badge, kZero, *t);
    }
    if (const auto t = progress(seconds, 0.7, 0.5)) {
        const QPointF start = layer.from.center();
        const QPointF end = layer.to.center();
        // Both control points are the same, 30 below the window's top edge because y grows
        // upwards. From (100, 100) to (500, 100) in a window 600 high the control is (300, 570),
        // and halfway along the curve the picture is at (300, 452.5).
        const QPointF control((start.x() + end.x()) / 2, layer.windowHeight - 30);
        state.position = cubic(start, control, control, end, easeOut().valueForProgress(*t));
    }
    return state;
}

QRectF TransAnimationWindow::layerFromRect(int index) const
{
    return index >= 0 && index < m_layers.size() ? m_layers.at(index)->from : QRectF();
}

QRectF TransAnimationWindow::layerToRect(int index) const
{
    return index >= 0 && index < m_layers.size() ? m_layers.at(index)->to : QRectF();
}

bool TransAnimationWindow::isLayerAnimating(int index) const
{
    return index >= 0 && index < m_layers.size() &&
           m_layers.at(index)->timeline->state() == QAbstractAnimation::Running;
}

void TransAnimationWindow::freezeAt(double seconds)
{
    for (const auto& layer : m_layers) {
        layer->timeline->pause();
        // The value runs linearly with the time, so 0.85 s becomes 850 ms and paintEvent reads
        // 0.85 back.
        layer->timeline->setCurrentTime(int(seconds * 1000));
    }
    update();
}

void TransAnimationWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Later pictures are painted over earlier ones.
    for (int i = 0; i < m_layers.size(); ++i) {
        const LayerState state = layerStateAt(i, m_layers.at(i)->timeline->currentValue().toDouble());
        if (state.contents.isNull() || state.bounds.isEmpty() || state.opacity <= 0) {
            continue;
        }
        // Bottom-left positions to the widget's top-left coordinates.
        const QPointF centre(state.position.x(), height() - state.position.y());
        QRectF target(QPointF(), state.bounds);
        target.moveCenter(centre);
        painter.setOpacity(state.opacity);
        painter.drawImage(target, state.contents);
    }
}

void TransAnimationWindow::animationDidStop()
{
    // Each timeline reports its end here. Deletion after close() waits for the event loop, so
    // another timeline may still finish in between; the flag makes that call do nothing.
    if (m_closing) {
        return;
    }
    m_closing = true;
    hide();
    close();
}
