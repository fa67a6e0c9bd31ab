/*
 * Draws one of three images according to the enabled, hover and pressed state. The mouse handlers
 * keep two flags, one for the pointer having entered and one for the button being held;
 * isShowingHoverImage() combines them with the enabled state, and paintEvent asks it first. Press,
 * release, enter and leave also go to the base class, which does the click handling.
 */
#include "Foundation/CocoaControl/Control/QVHoverButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

QVHoverButton::QVHoverButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void QVHoverButton::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void QVHoverButton::setHoverImage(const QImage& image)
{
    m_hoverImage = image;
    update();
}

void QVHoverButton::setDisabledImage(const QImage& image)
{
    m_disabledImage = image;
    update();
}

void QVHoverButton::setNeedDrawTitle(bool draw)
{
    m_needDrawTitle = draw;
    update();
}

void QVHoverButton::setAlphaValue(qreal alpha)
{
    // Held to what the painter's opacity accepts: 1.5 is stored as 1.
    m_alphaValue = qBound(0.0, alpha, 1.0);
    update();
}

bool QVHoverButton::isShowingHoverImage() const
{
    return isEnabled() && !m_hoverImage.isNull() && m_shouldDrawHoverImage && !m_mouseDown;
}

QSize QVHoverButton::sizeHint() const
{
    // Pixels are divided by the image's pixel ratio: 48 by 48 at ratio 2 asks for 24 by 24.
    return m_image.isNull() ? QSize(24, 24) : (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
}

void QVHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_alphaValue);
    const QRectF bounds(rect());
    if (isShowingHoverImage()) {
        painter.drawImage(bounds, m_hoverImage);
    } else if (isEnabled()) {
        // The key window and the others show the same picture: the plain image.
        if (!m_image.isNull()) {
            painter.drawImage(bounds, m_image);
        }
    } else if (!m_disabledImage.isNull()) {
        painter.drawImage(bounds, m_disabledImage);
    } else {
        // What a plain disabled image button shows: the image dimmed, and nothing more.
        painter.setOpacity(m_alphaValue * 0.5);
        if (!m_image.isNull()) {
            painter.drawImage(bounds, m_image);
        }
        // Leaving here also skips the title, which the other branches go on to draw.
        return;
    }
    if (m_needDrawTitle && !text().isEmpty()) {
        painter.drawText(bounds, Qt::AlignCenter, text());
    }
}

void QVHoverButton::enterEvent(QEnterEvent* event)
{
    // The flag is set only at entry, so a hover image given while the pointer is already inside
    // waits for the next entry.
    if (isEnabled() && !m_hoverImage.isNull()) {
        m_shouldDrawHoverImage = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void QVHoverButton::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        m_shouldDrawHoverImage = false;
        m_mouseDown = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void QVHoverButton::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled()) {
        m_mouseDown = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void QVHoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click's receivers may delete the button.
    const QPointer<QVHoverButton> self(this);
    QAbstractButton::mouseReleaseEvent(event);
    // After deletion even the flags below are freed memory, so nothing of this object may be
    // touched.
    if (!self) {
        return;
    }
    m_mouseDown = false;
    // The plain image stays after a click, even with the pointer still inside, until it leaves and
    // enters again.
    m_shouldDrawHoverImage = false;
    update();
}
