/*
 * Plays a list of images in turn with one timer, whose active state also tells isAnimating and
 * paintEvent whether the view is running. A start resets the frame and the number of steps left,
 * and step advances the frame until they run out. The delegate hears true when the steps ran out
 * and false when the animation was stopped early.
 */
#include "DataModule/Download/View/MGAnimationView.h"

#include "Foundation/UIManager/UIManager.h"

#include <QPainter>

#include <algorithm>

MGAnimationView::MGAnimationView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_timer, &QTimer::timeout, this, &MGAnimationView::step);
}

MGAnimationView::~MGAnimationView() = default;

void MGAnimationView::loadDefaultFrames()
{
    // Frames that were set or loaded before are kept; if none could be loaded, the next start
    // tries again.
    if (!m_frames.isEmpty()) {
        return;
    }
    for (int i = 1; i <= 6; ++i) {
        const QImage frame = UIManager::sliceNamedInMain(QStringLiteral("DownloadAnimcation-%1").arg(i));
        if (!frame.isNull()) {
            m_frames.append(frame);
        }
    }
}

void MGAnimationView::setAnimationImages(const QList<QImage>& images)
{
    m_frames.clear();
    for (const QImage& image : images) {
        if (!image.isNull()) {
            m_frames.append(image);
        }
    }
    update();
}

void MGAnimationView::startAnimation()
{
    startAnimationWithDuration(0.5, kForever);
}

void MGAnimationView::startAnimationWithDuration(double seconds, uint32_t repeatCount)
{
    loadDefaultFrames();
    // At least 1, so the division for the interval below also holds without frames.
    const int frames = std::max<int>(1, int(m_frames.size()));
    m_frame = 0;
    // Three cycles of six frames make 18 steps; UINT64_MAX marks an endless run, which step never
    // counts down.
    m_stepsLeft = repeatCount == kForever ? UINT64_MAX : uint64_t(repeatCount) * uint64_t(frames);
    // Half a second over six frames gives 83 ms per step.
    m_timer.start(std::max(1, int(seconds * 1000.0 / frames)));
    if (m_delegate) {
        m_delegate->animationDidStart(this);
    }
    update();
}

void MGAnimationView::stopAnimation()
{
    // An idle view returns here, so hiding it sends the delegate no second stop.
    if (!m_timer.isActive()) {
        return;
    }
    m_timer.stop();
    if (m_delegate) {
        m_delegate->animationDidStop(this, false);
    }
    update();
}

void MGAnimationView::step()
{
    if (m_stepsLeft != UINT64_MAX && --m_stepsLeft == 0) {
        // The timer stops before the delegate is told, so isAnimating is already false in the
        // callback.
        m_timer.stop();
        if (m_delegate) {
            m_delegate->animationDidStop(this, true);
        }
    } else if (!m_frames.isEmpty()) {
        m_frame = (m_frame + 1) % int(m_frames.size());
    }
    update();
}

void MGAnimationView::setFillMargins(const QMarginsF& margins)
{
    m_fillMargins = margins;
    if (window()) {
        update();
    }
}

void MGAnimationView::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_timer.isActive() || m_frames.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // The modulo keeps the index in range when setAnimationImages has put in a shorter list during
    // a run.
    const QImage& frame = m_frames.at(m_frame % int(m_frames.size()));
    const QSizeF size = frame.deviceIndependentSize();
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), frame);
}

void MGAnimationView::hideEvent(QHideEvent* event)
{
    // A hidden view never keeps its timer running.
    stopAnimation();
    QWidget::hideEvent(event);
}
