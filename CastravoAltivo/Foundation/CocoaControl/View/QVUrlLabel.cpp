/*
 * Paints text as a link and decides from the pointer position when a press counts as a click and
 * when the pointer hovers. m_textFrame bounds clicks and the hand cursor, while m_trackingArea
 * bounds the hover colour. The reset methods choose the look and recompute the first rectangle;
 * all but the hover one then copy it to the second. Mouse moves and leaving the label feed
 * setMouseInside, which switches between the hover and normal looks when a mouse-over colour is
 * set.
 */
#include "Foundation/CocoaControl/View/QVUrlLabel.h"

#include "Foundation/CocoaControl/View/LinkOpener.h"
#include "Foundation/Common/SecretRedaction.h"

#include "Basterra/IM_Logger.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kTextFramePadding = 10;

} // namespace

QVUrlLabel::QVUrlLabel(QWidget* parent) : QLabel(parent), m_normalForegroundColor(ThemeColor::orangeTextColor())
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setTextFormat(Qt::PlainText);
    m_textFrame = QRectF(rect());
    resetTrackingArea();
}

void QVUrlLabel::setNormalForegroundColor(const ThemeColor& color)
{
    m_normalForegroundColor = color;
    m_textColor = color;
    update();
}

void QVUrlLabel::setClickURLAction(QObject* target, Action action)
{
    // The target is held weakly: once it is destroyed the pointer reads null and a press skips the
    // action.
    m_clickTarget = target;
    m_hasClickTarget = target != nullptr;
    m_clickAction = std::move(action);
}

void QVUrlLabel::setStringValue(const QString& value)
{
    setText(value.isNull() ? QStringLiteral("") : value);
    // New text changes the measured width, so an underlined label needs a new frame. Without the
    // underline the frame stays as last set.
    if (m_underlined) {
        m_textFrame = alignedTextFrame();
        resetTrackingArea();
    }
}

qreal QVUrlLabel::textWidth() const
{
    // Measures with the underlined font, whichever look is current, so the normal and hover frames
    // agree.
    QFont underlined = font();
    underlined.setUnderline(true);
    return QFontMetricsF(underlined).horizontalAdvance(text());
}

QRectF QVUrlLabel::alignedTextFrame() const
{
    const QRectF bounds(rect());
    // In a label 200 wide, text 80 wide wants 90: left alignment gives 0 to 90, right alignment
    // 110 to 200, and centred text keeps the full 200. Text 195 wide would want 205 and is held to
    // 200. The height is always the label's.
    const qreal wanted = textWidth() + kTextFramePadding;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    QRectF frame = bounds;
    if (horizontal & (Qt::AlignLeft | Qt::AlignLeading)) {
        frame.setWidth(std::min(wanted, bounds.width()));
    } else if (horizontal & (Qt::AlignRight | Qt::AlignTrailing)) {
        if (wanted > bounds.width()) {
            frame.setWidth(bounds.width());
        } else {
            frame.setWidth(wanted);
            frame.moveLeft(bounds.width() - wanted);
        }
    }
    return frame;
}

void QVUrlLabel::resetAttributedString()
{
    m_textColor = m_normalForegroundColor;
    m_underlined = true;
    m_textFrame = alignedTextFrame();
    resetTrackingArea();
    update();
}

void QVUrlLabel::resetPlainString()
{
    m_textColor = m_normalForegroundColor;
    m_underlined = false;
    m_textFrame = alignedTextFrame();
    resetTrackingArea();
    update();
}

void QVUrlLabel::resetMoveOverAttributedString()
{
    m_textColor = m_moveOverForegroundColor;
    m_underlined = true;
    // The same frame as the normal look: a frame that jumped aside on hover would leave the text
    // under the pointer unclickable.
    m_textFrame = alignedTextFrame();
    update();
}

void QVUrlLabel::resetAttributedStringEx()
{
    // m_textColor is left alone, so the text keeps the colour it had.
    m_underlined = true;
    m_textFrame = QRectF(contentsRect());
    resetTrackingArea();
    update();
}

void QVUrlLabel::resetTrackingArea()
{
    m_trackingArea = m_textFrame;
}

void QVUrlLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont drawFont = font();
    drawFont.setUnderline(m_underlined);
    painter.setFont(drawFont);
    painter.setPen(m_textColor.isNull() ? QColor(Qt::black) : m_textColor.color());
    Qt::Alignment align = alignment();
    // With no vertical flag drawText would place the text at the top, so it is centred instead.
    if (!(align & Qt::AlignVertical_Mask)) {
        align |= Qt::AlignVCenter;
    }
    painter.drawText(contentsRect(), int(align | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine)), text());
}

void QVUrlLabel::mousePressEvent(QMouseEvent* event)
{
    if (m_enableClick && event->button() == Qt::LeftButton && m_textFrame.contains(event->position())) {
        // The action runs before m_url is read, so an action that calls setUrl decides which
        // address opens. The label must still exist when the action returns.
        if (m_hasClickTarget && m_clickTarget && m_clickAction) {
            m_clickAction(this);
        }
        if (!m_url.isEmpty()) {
            IM_Logger::share().logInfo("mouse click to open url: %s", qUtf8Printable(SecretRedaction::forLog(m_url)));
            LinkOpener::openURLString(m_url);
        }
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void QVUrlLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click gets the label's own press handling, never the link's
    // (QWidget would hand it to mousePressEvent).
    QLabel::mousePressEvent(event);
}

void QVUrlLabel::setMouseInside(bool inside)
{
    // Moves within the same area stop here, so the look is rebuilt only on entering or leaving.
    if (inside == m_mouseInside) {
        return;
    }
    m_mouseInside = inside;
    // Without a mouse-over colour the current look survives the pointer. With one, leaving ends in
    // the normal underlined look, even if the text was plain before.
    if (m_moveOverForegroundColor.isNull()) {
        return;
    }
    if (inside) {
        resetMoveOverAttributedString();
    } else {
        resetAttributedString();
    }
}

void QVUrlLabel::updateCursor(bool inside)
{
    const bool hand = inside && (m_enableClick || !m_moveOverForegroundColor.isNull());
    if (hand) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void QVUrlLabel::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = m_trackingArea.contains(event->position());
    setMouseInside(inside);
    // Runs after setMouseInside, because a change of look can recompute m_textFrame.
    updateCursor(m_textFrame.contains(event->position()));
    QLabel::mouseMoveEvent(event);
}

void QVUrlLabel::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer is outside the label, so the hover state has to be
    // ended here.
    setMouseInside(false);
    updateCursor(false);
    QLabel::leaveEvent(event);
}

void QVUrlLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Until a reset has measured the text, the whole label is its text.
    m_textFrame = m_underlined ? alignedTextFrame() : QRectF(rect());
    resetTrackingArea();
}
