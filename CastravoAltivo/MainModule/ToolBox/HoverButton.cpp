/*
 * Draws a picture button and swaps its image as the pointer comes and goes. The enter and leave
 * events both go through `setMouseInside`, which trades `m_image` with the saved or hover picture,
 * and painting then asks `currentImage` what to show. Image setters call `update`, so a repaint
 * follows once control is back in the event loop.
 */
#include "MainModule/ToolBox/HoverButton.h"

#include <QEnterEvent>
#include <QPainter>

HoverButton::HoverButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void HoverButton::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void HoverButton::setAlternateImage(const QImage& image)
{
    m_alternateImage = image;
    update();
}

void HoverButton::setHoverImage(const QImage& image)
{
    m_hoverImage = image;
    update();
}

void HoverButton::setMouseInside(bool inside)
{
    if (inside == m_mouseInside) {
        return;
    }
    m_mouseInside = inside;
    // Without a hover image nothing is saved or swapped. On leaving, a null saved image leaves
    // `m_image` alone, so the button doesn't go blank.
    if (inside && !m_hoverImage.isNull()) {
        m_originImage = m_image;
        m_image = m_hoverImage;
    } else if (!inside && !m_originImage.isNull()) {
        m_image = m_originImage;
    }
    update();
}

QImage HoverButton::currentImage() const
{
    if ((isChecked() || isDown()) && !m_alternateImage.isNull()) {
        return m_alternateImage;
    }
    return m_image;
}

QSize HoverButton::sizeHint() const
{
    return m_image.isNull() ? QSize(24, 24) : (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
}

void HoverButton::paintEvent(QPaintEvent*)
{
    const QImage picture = currentImage();
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    // Pixels become layout units here: a 96 x 48 image at ratio 2 measures 48 x 24, and in a 24 x
    // 24 button it shrinks to 24 x 12.
    QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    if (size.width() > width() || size.height() > height()) {
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    }
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, picture);
}

void HoverButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setMouseInside(true);
}

void HoverButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setMouseInside(false);
}
