/*
 * Maps a time to a horizontal pixel and back, and paints the filled part and the knob from one
 * stored pixel, m_curPointX. Setting the length or the position recomputes that pixel from m_pos;
 * the mouse handlers instead derive it and m_trackedTime from the pointer and report through the
 * virtual forwarders to the delegate. The mouse leaves m_pos alone, so the next setPos, setLength
 * or resize puts the knob back on m_pos.
 */
#include "Foundation/CocoaControl/Control/CustomSliderBar.h"

#include "Foundation/CocoaControl/Control/CustomSliderBarDelegate.h"
#include "Foundation/UIManager/UIManager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

CustomSliderBar::CustomSliderBar(QWidget* parent) : QWidget(parent) {}

CustomSliderBar::~CustomSliderBar() = default;

void CustomSliderBar::setLength(int64_t length)
{
    m_length = length;
    positionChanged();
}

void CustomSliderBar::setPos(int64_t pos)
{
    m_pos = pos;
    positionChanged();
}

void CustomSliderBar::positionChanged()
{
    // Only the upper end is limited: a negative position is kept. Shrinking the length from 100 to
    // 60 with the position at 80 lowers it to 60, and growing the length again does not bring 80
    // back.
    if (m_pos > m_length) {
        m_pos = m_length;
    }
    m_curPointX = pointXFromTime(m_pos);
    update();
}

float CustomSliderBar::pointXFromTime(int64_t time) const
{
    if (m_length <= 0) {
        return float(kMargin);
    }
    // A bar 228 wide has 200 points of travel, so time 250 of 1000 lands at 14 + 250 * 200 / 1000
    // = 64.
    return float(kMargin + double(time) * (width() - 2 * kMargin) / double(m_length));
}

int64_t CustomSliderBar::timeFromPointX(float x) const
{
    const double span = width() - 2 * kMargin;
    if (m_length <= 0 || span <= 0) {
        return 0;
    }
    // With length 1000 on a bar 228 wide, x = 64 gives 1000 * 50 / 200 = 250. An x left of the
    // margin gives a negative time, which clampedTime raises to 0.
    const float product = float(m_length) * (x - float(kMargin));
    return int64_t(std::trunc(double(product) / span));
}

QRectF CustomSliderBar::getSliderBarRect() const
{
    return QRectF(kMargin, (height() - 3) / 2.0, width() - 2 * kMargin, 3);
}

ImagePieces CustomSliderBar::threePartPieces(const QSizeF& imageSize, const QRectF& R)
{
    const qreal iw = imageSize.width(), ih = imageSize.height();
    // A cap takes at most 4 points and at most half the width, so the caps of a short range do not
    // overlap: a width of 5 gives 2, a width of 100 gives 4.
    const qreal d = std::trunc(std::min(R.width() / 2, 4.0));
    const qreal s = iw / 3 < 4 ? std::trunc(iw / 3) : 4;
    // The middle overlaps each cap by half a point.
    return {{QRectF(0, 0, s, ih), QRectF(R.x(), R.y(), d, R.height())},
            {QRectF(s, 0, s, ih), QRectF(R.x() + d - 0.5, R.y(), R.width() - 2 * d + 1, R.height())},
            {QRectF(iw - s, 0, s, ih), QRectF(R.x() + R.width() - d, R.y(), d, R.height())}};
}

void CustomSliderBar::drawThreePartImage(QPainter& painter, const QImage& image, const QRectF& rect) const
{
    if (!image.isNull()) {
        drawImagePieces(painter, image, threePartPieces(image.deviceIndependentSize(), rect));
    }
}

void CustomSliderBar::drawHighlightFrom(QPainter& painter, int64_t from, int64_t to) const
{
    QRectF range = getSliderBarRect();
    // QRectF::setX keeps the right edge and so changes the width; the width must therefore be set
    // after it.
    range.setX(pointXFromTime(from));
    range.setWidth(pointXFromTime(to) - pointXFromTime(from));
    drawThreePartImage(painter, fillImage(), range);
}

void CustomSliderBar::drawHighlightSelectedFrom(QPainter& painter, int64_t from, int64_t to) const
{
    drawHighlightFrom(painter, from, to);
}

void CustomSliderBar::CustomSliderBarChangePosValue(CustomSliderBar* bar, int64_t pos)
{
    if (m_delegate) {
        m_delegate->CustomSliderBarChangePosValue(bar, pos);
    }
}

void CustomSliderBar::CustomSliderBarDragStateChanged(CustomSliderBar* bar, bool dragging, int64_t pos)
{
    if (m_delegate) {
        m_delegate->CustomSliderBarDragStateChanged(bar, dragging, pos);
    }
}

void CustomSliderBar::CustomSliderBarTrimChanged(CustomSliderBar* bar)
{
    if (m_delegate) {
        m_delegate->CustomSliderBarTrimChanged(bar);
    }
}

QImage CustomSliderBar::trackImage() const
{
    return m_progressBackImage.isNull() ? UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-313_"))
                                        : m_progressBackImage;
}

QImage CustomSliderBar::fillImage() const
{
    return m_progressImage.isNull() ? UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-310_"))
                                    : m_progressImage;
}

QImage CustomSliderBar::knobImage() const
{
    return m_progressPointImage.isNull() ? UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-308_"))
                                         : m_progressPointImage;
}

void CustomSliderBar::paintEvent(QPaintEvent*)
{
    // The minimum is applied last, so in a bar narrower than two margins the right limit wins.
    // This has to come before the drawing, as the fill and the knob both read m_curPointX.
    m_curPointX = std::min(std::max(m_curPointX, float(kMargin)), float(width() - kMargin));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPlayerProgressBackground(painter);
    drawPlayerProgressBar(painter);
    drawPlayerProgressPoint(painter);
}

void CustomSliderBar::drawPlayerProgressBackground(QPainter& painter) const
{
    drawThreePartImage(painter, trackImage(), getSliderBarRect());
}

void CustomSliderBar::drawPlayerProgressBar(QPainter& painter) const
{
    QRectF filled = getSliderBarRect();
    filled.setWidth(m_curPointX - pointXFromTime(0));
    drawThreePartImage(painter, fillImage(), filled);
}

void CustomSliderBar::drawPlayerProgressPoint(QPainter& painter) const
{
    const QImage knob = knobImage();
    if (knob.isNull()) {
        return;
    }
    const QSizeF size = knob.deviceIndependentSize();
    painter.drawImage(
        QRectF(m_curPointX - size.width() / 2, (height() - size.height()) / 2, size.width(), size.height()), knob);
}

void CustomSliderBar::resizeEvent(QResizeEvent* event)
{
    // The pixel depends on the width, so it is worked out again from m_pos, even during a drag.
    m_curPointX = pointXFromTime(m_pos);
    QWidget::resizeEvent(event);
}

int64_t CustomSliderBar::clampedTime(float x) const
{
    // The inner maximum keeps the upper bound from falling below 0 with a negative length, since
    // std::clamp needs its bounds in order.
    return std::clamp<int64_t>(timeFromPointX(x), 0, std::max<int64_t>(m_length, 0));
}

void CustomSliderBar::trackTo(float x)
{
    m_trackedTime = clampedTime(x);
    // The knob goes to the pixel of the whole, clamped time, not to the pointer: with length 4 on
    // a bar 228 wide, x = 100 gives time 1 and a knob at 64.
    m_curPointX = std::min(std::max(pointXFromTime(m_trackedTime), float(kMargin)), float(width() - kMargin));
}

void CustomSliderBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press reports nothing yet. Its time goes out as a click if the button is released without
    // a move, or as the drag's start on the first move.
    m_isDraged = false;
    trackTo(float(event->position().x()));
    m_tracking = Tracking::Pressed;
}

void CustomSliderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking == Tracking::Idle || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Reports may delete the bar.
    const QPointer<CustomSliderBar> self(this);
    // The start is sent once per drag, before trackTo below overwrites the time recorded by the
    // press.
    if (!m_isDraged) {
        m_isDraged = true;
        m_tracking = Tracking::Dragging;
        CustomSliderBarDragStateChanged(this, true, m_trackedTime);
        if (!self) {
            return;
        }
    }
    trackTo(float(event->position().x()));
    CustomSliderBarChangePosValue(this, m_trackedTime);
}

void CustomSliderBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tracking == Tracking::Idle || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The state is reset before reporting, so a listener asking isDragged gets false, and no
    // member is touched after the call, which may delete the bar.
    const bool dragged = m_isDraged;
    m_tracking = Tracking::Idle;
    m_isDraged = false;
    if (dragged) {
        CustomSliderBarDragStateChanged(this, false, m_trackedTime);
    } else {
        CustomSliderBarChangePosValue(this, m_trackedTime);
    }
}
