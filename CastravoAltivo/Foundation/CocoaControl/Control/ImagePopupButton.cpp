/*
 * Paints a named background with the selected item's title over it and splits left presses by
 * their x position. Presses on the arrow strip go to the base pop-up, while the rest reach only
 * the delegate and never open the menu.
 */
#include "Foundation/CocoaControl/Control/ImagePopupButton.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

ImagePopupButton::ImagePopupButton(QWidget* parent) : PopUpButton(parent) {}

bool ImagePopupButton::isInArrowArea(const QSizeF& bounds, const QPointF& point)
{
    // Only x counts: in a button 120 wide, the strip starts at x 90 and runs the full height.
    return point.x() >= bounds.width() - kArrowWidth;
}

QString ImagePopupButton::shownTitle(const QString& title, const QFont& font, qreal boundsWidth)
{
    // A button 150 wide leaves 120 points for the title before it is shortened.
    if (QFontMetricsF(font).horizontalAdvance(title) <= boundsWidth - kArrowWidth) {
        return title;
    }
    return title.left(15) + QStringLiteral("...");
}

void ImagePopupButton::setBackgroundImage(const QString& name)
{
    m_backgroundImage = name;
    update();
}

void ImagePopupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_backgroundImage.isEmpty()) {
        // Looked up by name at each paint; if no image is found, the title is still drawn.
        const QImage image = imageNamed(m_backgroundImage);
        if (!image.isNull()) {
            painter.drawImage(QRectF(rect()), image);
        }
    }
    const auto item = selectedItem();
    if (!item) {
        return;
    }
    const QFont font = FontExtension::systemFontOfSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, shownTitle(item->title(), font, width()));
}

void ImagePopupButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        return;
    }
    if (isInArrowArea(QSizeF(size()), event->position())) {
        PopUpButton::mousePressEvent(event);
    } else if (m_delegate) {
        m_delegate->clickPopupButton(this);
    }
}
