/*
 * Draws a horizontal slider and turns mouse input into values. A change by the user goes through
 * userSetValue, which stores it and queues a notification; the constructor's observer passes that
 * on to the delegate, while a plain setValue only moves the knob. Layout is kept bottom-up and
 * flipped when the knob is moved, a press is tested or the track is painted. A press that hits the
 * knob or track turns m_tracking on, moves count only while it is on, and the release turns it
 * off.
 */
#include "MainModule/LoadCamDevice/PlaySliderBar.h"

#include "MainModule/LoadCamDevice/PlaySliderBarDelegate.h"
#include "MainModule/LoadCamDevice/SliderKnob.h"
#include "Platform/Geometry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationQueue.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kKnobSide = 15;
// Width of the end pieces of a track image, which are drawn without stretching along the track.
constexpr float kEndSlice = 5;
} // namespace

PlaySliderBar::PlaySliderBar(QWidget* parent) : QWidget(parent)
{
    m_knob = new SliderKnob(this);
    m_knob->resize(kKnobSide, kKnobSide);
    // Observes with its own object reference, the same one userSetValue posts with, so that
    // another slider's changes do not reach this delegate.
    NotificationCenter::defaultCenter().addObserver(
        this, PlaySliderBarDidChangeValueNotification, NotificationCenter::objectRef(this),
        [this](const Notification& note) {
            if (m_delegate) {
                m_delegate->playSliderBarDidChangeValue(this, note.userInfo.value(kPlaySliderBarValueKey).toFloat());
            }
        });
    placeKnob();
}

PlaySliderBar::~PlaySliderBar()
{
    // The observer's lambda holds a bare `this`, so it must be gone before the slider is.
    NotificationCenter::defaultCenter().removeObserver(this);
    m_delegate = nullptr;
}

void PlaySliderBar::setValue(float value)
{
    m_value = std::clamp(value, 0.0f, m_maxValue);
    placeKnob();
    update();
}

void PlaySliderBar::setMaxValue(float maximum)
{
    if (maximum == 0) {
        return;
    }
    m_maxValue = maximum;
    // Runs the value through the new range: 80 becomes 50 when the maximum drops to 50. An
    // unchanged value still needs its knob moved, since the ratio is different.
    setValue(m_value);
}

QSize PlaySliderBar::knobSize() const
{
    return m_knob->size();
}

void PlaySliderBar::setKnobSize(QSize size)
{
    m_knob->resize(size);
    // The knob's frame is centred on the value using the knob's width, so a new size needs a new
    // placement.
    setValue(m_value);
}

QImage PlaySliderBar::knobImage() const
{
    return m_knob->image();
}
void PlaySliderBar::setKnobImage(const QImage& image)
{
    m_knob->setImage(image);
}

void PlaySliderBar::setTrimMode(bool on)
{
    m_trimMode = on;
    update();
}

void PlaySliderBar::setBackGroundImage(const QImage& image)
{
    m_backgroundImage = image;
    update();
}

void PlaySliderBar::setSliderImage(const QImage& image)
{
    m_sliderImage = image;
    update();
}

void PlaySliderBar::setPlayedSectionImage(const QImage& image)
{
    m_playedImage = image;
    update();
}

void PlaySliderBar::refreshKnob()
{
    m_knob->raise();
}

// Hook for subclasses, which accepts everything here. It is asked for presses on the track and for
// drags, but not for a press on the knob itself.
bool PlaySliderBar::shouldSeekTo(float)
{
    return true;
}

void PlaySliderBar::performDragedToValue(float value)
{
    setValue(value);
    if (m_delegate) {
        m_delegate->playSliderBarDidChangeValue(this, value);
    }
}

float PlaySliderBar::trackWidth() const
{
    // Stays at 0 when the margins take more than the widget has: 40 wide with margins of 24 and 24
    // gives 0, not -8.
    return std::max(0.0f, float(width()) - m_leftDistance - m_rightDistance);
}

QRectF PlaySliderBar::trackRect() const
{
    return QRectF(m_leftDistance, m_bottomDistance, trackWidth(), m_barHeight);
}

QRectF PlaySliderBar::knobFrame() const
{
    return m_knobFrame;
}

float PlaySliderBar::playedWidth() const
{
    // Value 25 of 100 on a widget 248 wide: the track is 200, so the played part is 50.
    return m_maxValue > 0 ? m_value / m_maxValue * trackWidth() : 0;
}

void PlaySliderBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_centredOnHeight) {
        // The track centred in the height, the knob centred on the track.
        m_bottomDistance = (height() - m_barHeight) / 2;
        // Height 30, bar 10 and knob 15 put the track at 10 and the knob at 7.5, so both have
        // their middle at 15.
        m_knobBottomDistance = m_bottomDistance - (m_knob->height() - m_barHeight) / 2;
    }
    // The track's width follows the widget's, so the same value now belongs at another x.
    setValue(m_value);
}

void PlaySliderBar::placeKnob()
{
    // With margin 24 and a played width of 50 the centre is 74, and a knob 15 wide starts at 66.5.
    // Only the widget's position is rounded; the hit test uses the exact frame.
    const float centre = m_leftDistance + playedWidth();
    m_knobFrame = QRectF(centre - m_knob->width() / 2.0f, m_knobBottomDistance, m_knob->width(), m_knob->height());
    m_knob->move(Geometry::flipped(m_knobFrame, height()).topLeft().toPoint());
}

float PlaySliderBar::valueAtX(float x) const
{
    const float width = trackWidth();
    // The inverse of playedWidth: x 74 on a track of 200 starting at 24 gives 25. Positions beyond
    // the ends are clamped, and an empty track gives 0 instead of dividing by zero.
    return width > 0 ? std::clamp(m_maxValue * (x - m_leftDistance) / width, 0.0f, m_maxValue) : 0;
}

void PlaySliderBar::userSetValue(float value)
{
    setValue(value);
    // Carries m_value rather than the argument, so observers get the clamped value.
    Notification note{PlaySliderBarDidChangeValueNotification,
                      NotificationCenter::objectRef(this),
                      {{kPlaySliderBarValueKey, m_value}}};
    NotificationQueue::defaultQueue().enqueueNotification(note, NotificationQueue::PostNow,
                                                          NotificationQueue::CoalescingOnName);
}

void PlaySliderBar::mousePressEvent(QMouseEvent* event)
{
    // Cleared first, so that a press refused below leaves the following moves and the release
    // without effect.
    m_tracking = false;
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        return;
    }
    if (m_delegate) {
        m_delegate->playSliderBarDidMouseDown(this);
    }
    const QPointF at = Geometry::flipped(event->position(), height());
    const QRectF knob = knobFrame();
    // As wide as the track but as high as the knob plus 2 on either side, so a thin track is still
    // easy to hit: a knob from 7.5 to 22.5 gives 5.5 to 24.5.
    const QRectF trackArea(m_leftDistance, knob.y() - 2, trackWidth(), knob.height() + 4);
    const bool onKnob = knob.contains(at);
    if (!onKnob && !trackArea.contains(at)) {
        return;
    }
    // A press beside the knob jumps there, after shouldSeekTo agrees and the delegate has heard of
    // the drag. A press on the knob starts the drag without changing the value, even where the
    // knob overhangs the track's end.
    if (!onKnob) {
        if (!shouldSeekTo(float(at.x()))) {
            return;
        }
        if (m_delegate) {
            m_delegate->playSliderBarDidStartDragging(this);
        }
        userSetValue(valueAtX(float(at.x())));
    } else if (m_delegate) {
        m_delegate->playSliderBarDidStartDragging(this);
    }
    refreshKnob();
    m_tracking = true;
    m_beyond = Beyond::None;
}

void PlaySliderBar::dragTo(float x)
{
    const float start = m_leftDistance;
    const float end = m_leftDistance + trackWidth();
    Beyond beyond = Beyond::None;
    if (x < start) {
        beyond = Beyond::Start;
    } else if (x > end) {
        beyond = Beyond::End;
    }
    // Past an end the end's value is set once, until the pointer comes back over the track.
    if (beyond != Beyond::None && beyond == m_beyond) {
        return;
    }
    // Stored before shouldSeekTo is asked, so a refused end is not asked about again while the
    // pointer stays beyond it. Going straight from one end to the other still sets the new end's
    // value.
    m_beyond = beyond;
    if (shouldSeekTo(x)) {
        userSetValue(beyond == Beyond::Start ? 0 : beyond == Beyond::End ? m_maxValue : valueAtX(x));
    }
}

void PlaySliderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking && (event->buttons() & Qt::LeftButton)) {
        dragTo(float(event->position().x()));
    }
}

void PlaySliderBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        return;
    }
    m_tracking = false;
    if (m_delegate) {
        m_delegate->playSliderBarDidStopDragging(this);
    }
}

void PlaySliderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_backgroundImage.isNull()) {
        painter.drawImage(QRectF(rect()), m_backgroundImage);
    }
    drawTrack(painter);
}

void PlaySliderBar::drawTrack(QPainter& painter)
{
    const QRectF track = Geometry::flipped(trackRect(), height());
    auto drawSlices = [&](const QImage& image, float width, bool rightEnd) {
        const float imageWidth = float(image.width());
        const float imageHeight = float(image.height());
        painter.drawImage(QRectF(track.x(), track.y(), kEndSlice, track.height()), image,
                          QRectF(0, 0, kEndSlice, imageHeight));
        // With a right end the middle fills what the two ends leave: 190 on a track of 200.
        // Without one, the source piece is at most as wide as the part drawn: for an image 30
        // wide, a played width of 12 takes 12 source pixels, and 50 stretches the 20 available.
        const float middle = rightEnd ? width - 2 * kEndSlice : std::min(width, imageWidth - 2 * kEndSlice);
        if (middle > 0) {
            const float sourceWidth = rightEnd ? imageWidth - 2 * kEndSlice : middle;
            painter.drawImage(QRectF(track.x() + kEndSlice, track.y(), rightEnd ? middle : width, track.height()),
                              image, QRectF(kEndSlice, 0, sourceWidth, imageHeight));
        }
        if (rightEnd) {
            painter.drawImage(QRectF(track.right() - kEndSlice, track.y(), kEndSlice, track.height()), image,
                              QRectF(imageWidth - kEndSlice, 0, kEndSlice, imageHeight));
        }
    };
    if (!m_sliderImage.isNull()) {
        drawSlices(m_sliderImage, float(track.width()), true);
    }
    // Trim mode leaves out the played part; the track and the knob stay.
    if (!m_playedImage.isNull() && !m_trimMode) {
        drawSlices(m_playedImage, playedWidth(), false);
    }
}
