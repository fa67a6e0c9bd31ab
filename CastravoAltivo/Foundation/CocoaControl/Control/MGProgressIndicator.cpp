/*
 * Draws a progress bar that a repeating timer can cover with a waiting animation. Setters store a
 * value and schedule a repaint, and paintEvent picks one of three looks: the current frame while
 * the timer runs and frames exist, the image bar when the track slice loaded, or flat theme
 * colours. Both bar looks take their width from fillWidth. The timer's active state is the
 * animation flag itself, so there is no separate one to keep in step.
 */
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"

#include "Foundation/CocoaControl/Cell/ImageProgressBar.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kCapLength = 2;
// One whole cycle, however many frames there are; setFrames divides it among them.
constexpr int kCycleMs = 500;

} // namespace

MGProgressIndicator::MGProgressIndicator(QWidget* parent) : QWidget(parent)
{
    m_trackImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-565_"));
    m_fillImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-567_"));
    QList<QImage> frames;
    // 552 is not among them.
    for (int number : {551, 553, 554, 555, 556, 557, 558, 559, 560, 561, 562, 563}) {
        const QImage frame = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-%1_").arg(number));
        // A slice that can't be loaded is dropped, so the list holds drawable images only and the
        // interval follows the number that remains.
        if (!frame.isNull()) {
            frames.append(frame);
        }
    }
    setFrames(frames);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_frames.isEmpty()) {
            // Wraps to the first frame: with 12 frames, 11 is followed by 12 % 12 = 0. The check
            // above avoids a modulo by zero when the list is empty.
            m_frame = (m_frame + 1) % int(m_frames.size());
        }
        update();
    });
}

void MGProgressIndicator::setFrames(QList<QImage> frames)
{
    m_frames = std::move(frames);
    // The old index could lie past the end of a shorter list, and paintEvent uses it with at()
    // unchecked.
    m_frame = 0;
    m_timer.setTimerType(Qt::PreciseTimer);
    // 12 frames give 500 / 12 = 41.67, rounded to 42 ms. An empty list counts as 1, which gives
    // 500 ms instead of a division by zero.
    m_timer.setInterval(int(std::lround(double(kCycleMs) / std::max<qsizetype>(1, m_frames.size()))));
}

void MGProgressIndicator::setDoubleValue(double value)
{
    m_doubleValue = value;
    update();
}

void MGProgressIndicator::setMinValue(double value)
{
    m_minValue = value;
    update();
}

void MGProgressIndicator::setMaxValue(double value)
{
    m_maxValue = value;
    update();
}

void MGProgressIndicator::setFillMargins(const QMarginsF& margins)
{
    m_fillMargins = margins;
    update();
}

void MGProgressIndicator::setShowProgressText(bool show)
{
    m_showProgressText = show;
    update();
}

void MGProgressIndicator::setBackgroundName(const QString& name)
{
    m_backgroundName = name;
    update();
}

void MGProgressIndicator::setFillName(const QString& name)
{
    m_fillName = name;
    update();
}

void MGProgressIndicator::startAnimation(QObject*)
{
    setDoubleValue(0);
    // A second start has reset the value by now, but leaves the timer and the current frame alone
    // so that the animation doesn't jump.
    if (m_timer.isActive()) {
        return;
    }
    m_frame = 0;
    m_timer.start();
    update();
}

void MGProgressIndicator::stopAnimation(QObject*)
{
    setDoubleValue(0);
    m_timer.stop();
    m_frame = 0;
    update();
}

void MGProgressIndicator::setAnimationImages(const QStringList& names)
{
    QList<QImage> frames;
    for (const QString& name : names) {
        const QImage frame = UIManager::sliceNamedInAnimation4(name);
        if (!frame.isNull()) {
            frames.append(frame);
        }
    }
    // Read before setFrames so that a running animation goes on with the new images, from frame 0,
    // and a stopped one stays stopped.
    const bool running = m_timer.isActive();
    setFrames(frames);
    if (running) {
        m_timer.start();
    }
    update();
}

// Scales the value to the room between the side margins. With a range of 0 to 100, a width of 204
// and side margins of 2, the room is 200: value 50 gives 100 and 99 gives 198, while 99.5 passes
// the test for full and gives the whole 204, margins included.
std::optional<qreal> MGProgressIndicator::fillWidth() const
{
    const double range = m_maxValue - m_minValue;
    if (range <= 0) {
        return std::nullopt;
    }
    if (m_doubleValue + 1 > m_maxValue) {
        return qreal(width()); // within 1 of the maximum: full
    }
    const qreal room = width() - m_fillMargins.left() - m_fillMargins.right();
    return std::abs(room * (m_doubleValue - m_minValue) / range);
}

void MGProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With no frames the timer may be running, yet the bar is still drawn.
    if (m_timer.isActive() && !m_frames.isEmpty()) {
        painter.drawImage(QRectF(rect()), m_frames.at(m_frame));
        return;
    }
    const std::optional<qreal> W = fillWidth();
    if (!m_trackImage.isNull()) {
        ImageProgressBar::draw(painter, m_trackImage, m_fillImage, kCapLength, size(), W.value_or(0));
        return;
    }
    painter.fillRect(rect(), ThemeColor::label_Color().color());
    // The test is on the value itself, not on its distance from the minimum.
    if (m_doubleValue < 0.0001 || !W) {
        return;
    }
    const QColor fill = ThemeColor::progressColor().color();
    // Same condition as in fillWidth, which then returns the whole width; drawn from the left
    // margin, that width would run past the right edge, so the full bar is painted over rect()
    // instead.
    if (m_doubleValue + 1 > m_maxValue) {
        painter.fillRect(rect(), fill);
        return;
    }
    painter.fillRect(
        QRectF(m_fillMargins.left(), m_fillMargins.top(), *W, height() - m_fillMargins.top() - m_fillMargins.bottom()),
        fill);
}
