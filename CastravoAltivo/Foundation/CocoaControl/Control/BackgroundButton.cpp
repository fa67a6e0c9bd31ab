/*
 * Paints a button from images and sends its action on the left press. The press puts the alternate
 * image in m_drawn, paints it, emits clicked and clears m_drawn again; painting asks drawnImage(),
 * which falls back to the normal image whenever m_drawn is null.
 */
#include "Foundation/CocoaControl/Control/BackgroundButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

BackgroundButton::BackgroundButton(QWidget* parent) : QAbstractButton(parent) {}

void BackgroundButton::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void BackgroundButton::setBackgroundImg(const QImage& image)
{
    m_backgroundImg = image;
    update();
}

void BackgroundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QImage drawn = drawnImage();
    if (!drawn.isNull()) {
        painter.drawImage(QRectF(rect()), drawn);
    }
    if (!m_backgroundImg.isNull()) {
        const QSizeF size = m_backgroundImg.deviceIndependentSize();
        // A 20 by 10 image in a 100 by 30 button lands at (40, 10).
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                          m_backgroundImg);
    }
}

void BackgroundButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_drawn = m_alternateImage;
    // Paints at once, before the receivers run; an update() would be handled only after m_drawn is
    // cleared below.
    repaint();
    // The receivers may delete the button.
    const QPointer<BackgroundButton> self(this);
    emit clicked(false);
    if (self) {
        m_drawn = QImage();
    }
}

void BackgroundButton::mouseReleaseEvent(QMouseEvent*)
{
    // The press clears m_drawn without a redraw, so the update here brings the normal image back
    // to the screen.
    m_drawn = QImage();
    update();
}
