/*
 * Composes three-part images into one picture per state when they are set, and paints the picture
 * for the current press state with the title over it. The composing uses the button's size and
 * direction at that moment, so set those before the images; after a later resize the finished
 * picture is stretched to the new size.
 */
#include "Foundation/CocoaControl/View/MTThreePartButton.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include <QFontMetricsF>
#include <QPainter>

MTThreePartButton::MTThreePartButton(QWidget* parent)
    : QAbstractButton(parent), m_textFont(FontExtension::systemFontOfSize(13))
{
}

void MTThreePartButton::setTitle(const QString& title)
{
    setText(title);
    update();
}

// Draws into a transparent image of the button's current size, so gaps in the parts stay
// see-through.
QImage MTThreePartButton::compose(const QImage& head, const QImage& body, const QImage& tail) const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawThreePartImage(painter, QRectF(QPointF(0, 0), QSizeF(size())), head, body, tail, m_vertical);
    return image;
}

void MTThreePartButton::setHeadImg(const QImage& head, const QImage& body, const QImage& tail)
{
    m_image = compose(head, body, tail);
    update();
}

void MTThreePartButton::setAlterHead(const QImage& head, const QImage& body, const QImage& tail)
{
    m_alternateImage = compose(head, body, tail);
    update();
}

void MTThreePartButton::scaleToFitTitle(const QString& title, int orientation, qreal gap)
{
    // The test is on the title already set, not on the argument.
    if (text().isEmpty()) {
        return;
    }
    if (gap == 0) {
        gap = 3;
    }
    const qreal newWidth = QFontMetricsF(m_textFont).horizontalAdvance(title) + 2 * gap;
    const qreal growth = newWidth - width();
    QRectF frame(geometry());
    switch (orientation) {
    case 0:
        frame.setWidth(newWidth);
        break;
    case 1:
        // Half the growth goes to each side: x 50 and width 100 with a new width of 120 give x 40.
        // Case 2 gives x 30, so the right edge stays at 150.
        frame = QRectF(frame.x() - growth / 2, frame.y(), newWidth, frame.height());
        break;
    case 2:
        frame = QRectF(frame.x() - growth, frame.y(), newWidth, frame.height());
        break;
    default:
        break;
    }
    setGeometry(frame.toRect());
    setTitle(title);
}

void MTThreePartButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without an alternate image a pressed button keeps its normal look.
    const QImage& image = isDown() && !m_alternateImage.isNull() ? m_alternateImage : m_image;
    if (!image.isNull()) {
        painter.drawImage(QRectF(rect()), image);
    }
    if (text().isEmpty()) {
        return;
    }
    painter.setFont(m_textFont);
    // Only the box the text takes up gets the back colour, not the whole button.
    const QRectF used = painter.boundingRect(QRectF(rect()), int(m_textAlignment), text());
    painter.fillRect(used, m_backColor);
    painter.setPen(m_foreColor);
    painter.drawText(QRectF(rect()), int(m_textAlignment), text());
}
