/*
 * Decides what a press on the button means and paints the button as one flattened image with the
 * title on top. The arrow size links the two jobs: it bounds the area that opens the menu and
 * narrows the space the title is centred in.
 */
#include "Foundation/CocoaControl/Control/ImagePopUpButtonCell.h"

#include "Foundation/UIManager/ImageDrawingHelpers.h"

void ImagePopUpButtonCell::setTitleAttribute(const QFont& font, const QColor& color)
{
    m_titleFont = font;
    m_titleColor = color;
}

QRectF ImagePopUpButtonCell::arrowArea(const QRectF& frame) const
{
    // The fallback needs both sides unset. A frame 90 wide at x 0 then gives an area from x 60 to
    // 90; an arrow 20 wide gives x 70 to 90.
    if (m_arrowSize.width() <= 0 && m_arrowSize.height() <= 0) {
        return {frame.x() + frame.width() * 2 / 3, frame.y(), frame.width() / 3, frame.height()};
    }
    return {frame.right() - m_arrowSize.width(), frame.bottom() - m_arrowSize.height(), m_arrowSize.width(),
            m_arrowSize.height()};
}

ImagePopUpButtonCell::Tracking ImagePopUpButtonCell::trackEvent(QEvent::Type type, const QPointF& point,
                                                                const QRectF& frame)
{
    // A location of (0, 0) counts as unset. Once filled in, it stays the same even if the button
    // is resized later.
    if (type != QEvent::KeyPress && m_menuShowLocation.isNull()) {
        m_menuShowLocation = QPointF(frame.x(), frame.bottom() + 5);
    }
    if (!m_showsMenuWhenArrowClicked) {
        return Tracking::Platform;
    }
    if (type != QEvent::MouseButtonPress) {
        return Tracking::Handled;
    }
    return arrowArea(frame).contains(point) ? Tracking::OpenMenu : Tracking::MainClick;
}

QImage ImagePopUpButtonCell::compositeImage(const QSizeF& size, bool enabled) const
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The opacity applies to each image as it is drawn, so a disabled icon lets the background
    // show through.
    painter.setOpacity(enabled ? 1.0 : 0.5);
    if (!m_arrowAndBgImage.isNull()) {
        painter.drawImage(QRectF(QPointF(0, 0), size), m_arrowAndBgImage);
    }
    if (!m_iconImage.isNull()) {
        // At x 10 on the bottom edge.
        const QSizeF icon = imagePointSize(m_iconImage);
        painter.drawImage(QRectF(10, size.height() - icon.height(), icon.width(), icon.height()), m_iconImage);
    }
    return image;
}

QRectF ImagePopUpButtonCell::titleRect(const QRectF& frame) const
{
    // With a frame 100 wide at x 0 and an arrow 20 wide, the title gets x 0 to 78 beside an icon
    // and x 10 to 90 without one.
    const qreal arrow = m_arrowSize.width();
    if (!m_iconImage.isNull()) {
        return {frame.x(), frame.y(), frame.width() - arrow - 2, frame.height()};
    }
    return {10, frame.y(), frame.width() - arrow, frame.height()};
}

void ImagePopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, bool enabled,
                                         const QFont& font) const
{
    painter.drawImage(frame.topLeft(), compositeImage(frame.size(), enabled));
    if (title.isEmpty()) {
        return;
    }
    painter.save();
    painter.setFont(m_titleFont.value_or(font));
    painter.setPen(m_titleColor);
    painter.drawText(titleRect(frame), Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
}
