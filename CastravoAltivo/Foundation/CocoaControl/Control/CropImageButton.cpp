/*
 * Draws a button from a background, an icon and a caption, and handles the left press itself.
 * event() keeps m_pressed, which selects the icon in paintEvent; paintEvent then settles the
 * background, cuts it if needed, and takes the icon and caption rectangles from the static
 * layout(). Setters that schedule no redraw take effect at the next paint.
 */
#include "Foundation/CocoaControl/Control/CropImageButton.h"

#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/ImageExtensions.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CropImageButton::CropImageButton(QWidget* parent) : QAbstractButton(parent) {}

void CropImageButton::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void CropImageButton::setEditCropBgImage(const QImage& image)
{
    m_editCropBgImage = image;
    update();
}

void CropImageButton::setIsThreePartMode(bool threePart)
{
    m_isThreePartMode = threePart;
    update();
}

void CropImageButton::switchBackgroundImage(bool alternate)
{
    // A null image chosen here makes the next paint fall back to the normal background.
    m_currentBackground = alternate ? m_alternateBackgroundImg : m_backgroundImg;
    update();
}

void CropImageButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

CropImageButton::Layout CropImageButton::layout(Qt::Alignment alignment, const QSizeF& bounds, const QSizeF& icon,
                                                const QSizeF& caption, int captionLength)
{
    // Tests the flag, so AlignRight combined with a vertical flag also counts. The group includes
    // a gap of 10: bounds 100 by 30, icon 20 by 20 and caption 30 by 12 give x = 20, the icon at
    // (20, 5) and the caption at (50, 9).
    if (alignment & Qt::AlignRight) {
        const qreal x = (bounds.width() - icon.width() - caption.width() - 10) / 2;
        return {
            QRectF(x, (bounds.height() - icon.height()) / 2, icon.width(), icon.height()),
            QRectF(x + icon.width() + 10, (bounds.height() - caption.height()) / 2, caption.width(), caption.height())};
    }
    // Here the caption lies over the icon, and its width is taken as 5 per character instead of
    // being measured. An icon 60 by 40 with 4 characters puts the caption at x = (60 - 20) / 2 -
    // 0.5 = 19.5, y = 5, in a rectangle 60 by 12.
    return {QRectF(0, 0, icon.width() + 1, icon.height()),
            QRectF((icon.width() - 5.0 * captionLength) / 2 - 0.5, 5, icon.width(), icon.height() * 0.3)};
}

bool CropImageButton::event(QEvent* event)
{
    // Handled here, before QWidget drops the presses of a disabled widget: a disabled button still
    // shows its pressed icon.
    const auto type = event->type();
    // A double click counts as another press, so two quick clicks send the action twice. Left
    // presses do not reach QAbstractButton, so its down state and its pressed signal play no part.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            return QAbstractButton::event(event);
        }
        m_pressed = true;
        // Immediate, so the pressed icon is on screen while the receivers of clicked run.
        repaint();
        if (isEnabled()) {
            emit clicked(false);
        }
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        m_pressed = false;
        update();
        return true;
    }
    return QAbstractButton::event(event);
}

void CropImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A missing alternate or crop image falls back to the button's own image.
    QImage icon = m_pressed ? m_alternateImage : m_editCropBgImage;
    if (icon.isNull()) {
        icon = m_image;
    }
    if (m_currentBackground.isNull()) {
        // The choice is kept: once set, a new backgroundImg shows only after a call of
        // switchBackgroundImage.
        m_currentBackground = m_backgroundImg;
    }
    if (!m_currentBackground.isNull()) {
        if (m_isThreePartMode) {
            const QSizeF size = m_currentBackground.deviceIndependentSize();
            const qreal w = size.width(), h = size.height();
            // For a width of 40 the parts span 0 to 8, 10 to 30 and 32 to 40; the strips of 2
            // between them are left out. The middle part needs a width above 20. Each such paint
            // replaces the parts given through the setters.
            m_leftPartImg = ImageCrop::imageFromRect(m_currentBackground, QRectF(0, 0, 8, h));
            m_middlePartImg = ImageCrop::imageFromRect(m_currentBackground, QRectF(10, 0, w - 20, h));
            m_rightPartImg = ImageCrop::imageFromRect(m_currentBackground, QRectF(w - 8, 0, 8, h));
            drawThreePartImage(painter, QRectF(rect()), m_leftPartImg, m_middlePartImg, m_rightPartImg);
        } else {
            painter.drawImage(QRectF(rect()), m_currentBackground);
        }
    }
    QFont captionFont = font();
    const QFontMetricsF metrics(captionFont);
    const QSizeF captionSize(metrics.horizontalAdvance(text()), metrics.height());
    const Layout rects = layout(m_alignment, size(), icon.isNull() ? QSizeF() : icon.deviceIndependentSize(),
                                captionSize, int(text().size()));
    if (!icon.isNull()) {
        painter.drawImage(rects.icon, icon);
    }
    if (!text().isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rects.caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
    }
}
