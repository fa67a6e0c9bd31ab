/*
 * Draws a button from three-part images with an icon and a title, and splits its area into a main
 * part and an arrow strip with separate actions. initDefaultImages fills the image list in the
 * order currentBgImage relies on, and the mouse handlers set the two flags that choose among those
 * images. These handlers do not call the base class, so a mouse click is decided on release by
 * clickPartAt and goes out through sendMainAction or the popup callback.
 */
#include "Foundation/CocoaControl/Control/MGPopupButton.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

MGPopupButton::MGPopupButton(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    initDefaultImages(true, true);
}

MGPopupButton::ClickPart MGPopupButton::clickPartAt(const QSizeF& bounds, const QPointF& point)
{
    // The right and bottom edges are exclusive: with a width of 120, x 119.5 is inside and x 120
    // is outside.
    if (point.x() < 0 || point.y() < 0 || point.x() >= bounds.width() || point.y() >= bounds.height()) {
        return ClickPart::Outside;
    }
    return point.x() >= bounds.width() - kArrowWidth ? ClickPart::Arrow : ClickPart::Main;
}

void MGPopupButton::initDefaultImages(bool showArrow, bool showIcon)
{
    m_highlight = false;
    m_pressed = false;
    m_bgImages.clear();
    // The order is normal, highlighted, pressed. currentBgImage takes three parts per state from
    // index 0, 3 and 6, so reordering the slices would swap the looks.
    for (const char* slice : {"Slice-picture-296_", "Slice-picture-298_", "Slice-picture-300_"}) {
        m_bgImages.append(
            UIManager::cropThreePartImages(UIManager::sliceNamedInMain(QLatin1String(slice)), 2, 1, showArrow ? 0 : 4));
    }
    if (showIcon) {
        m_iconImageName = QStringLiteral("MainSlice");
        // Highlighting changes only the background; the icon differs from the normal one only when
        // pressed.
        m_normalIconName = m_highlightIconName = QStringLiteral("Slice-picture-72_");
        m_downIconName = QStringLiteral("Slice-picture-74_");
    } else {
        m_iconImageName.clear();
        m_normalIconName.clear();
        m_highlightIconName.clear();
        m_downIconName.clear();
    }
    setFont(FontExtension::systemFontOfSize(11));
    update();
}

void MGPopupButton::changeShowArrow(bool showArrow, bool showIcon)
{
    m_bgImages.clear();
    // This also drops the highlight and pressed flags and sets the font back to size 11, so a font
    // chosen by the owner has to be set again afterwards.
    initDefaultImages(showArrow, showIcon);
}

void MGPopupButton::changeTextColor(const ThemeColor& color)
{
    // A colour given while the title is empty is ignored, so the title must be set first.
    if (!color.isNull() && !text().isEmpty()) {
        m_titleColor = color;
        update();
    }
}

void MGPopupButton::setLookState(bool highlight, bool pressed)
{
    m_highlight = highlight;
    m_pressed = pressed;
    update();
}

QImage MGPopupButton::currentIconImage() const
{
    // Highlight wins over pressed, as in currentBgImage; the enabled state plays no part in the
    // icon.
    const QString name = m_highlight ? m_highlightIconName : m_pressed ? m_downIconName : m_normalIconName;
    return name.isEmpty() ? QImage() : UIManager::sliceNamed(name, m_iconImageName);
}

QList<QImage> MGPopupButton::currentBgImage() const
{
    if (m_bgImages.size() < 3) {
        return {};
    }
    qsizetype first = 0;
    // A disabled button, or a list too short for the wanted state, falls back to the normal parts
    // at index 0.
    if (isEnabled() && m_highlight && m_bgImages.size() >= 6) {
        first = 3;
    } else if (isEnabled() && m_pressed && m_bgImages.size() >= 9) {
        first = 6;
    }
    return m_bgImages.mid(first, 3);
}

QSize MGPopupButton::sizeHint() const
{
    return {120, 32};
}

void MGPopupButton::paintEvent(QPaintEvent*)
{
    const QList<QImage> parts = currentBgImage();
    // Without both end parts nothing is painted, not even icon and title.
    if (parts.size() < 3 || parts.at(0).isNull() || parts.at(2).isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF left = imagePointSize(parts.at(0));
    const QSizeF middle = imagePointSize(parts.at(1));
    const QSizeF right = imagePointSize(parts.at(2));
    const qreal bw = width();
    const qreal bh = height();
    // Each part at its own height, from the bottom edge (the platform's y 0).
    const qreal middleWidth = bw - right.width() - left.width();
    painter.drawImage(QRectF(0, bh - left.height(), left.width(), left.height()), parts.at(0));
    painter.drawImage(QRectF(left.width(), bh - middle.height(), middleWidth, middle.height()), parts.at(1));
    painter.drawImage(QRectF(left.width() + middleWidth, bh - right.height(), right.width(), right.height()),
                      parts.at(2));
    const QImage icon = currentIconImage();
    qreal titleX = 10;
    if (!icon.isNull()) {
        const QSizeF size = imagePointSize(icon);
        painter.drawImage(QRectF(10, (bh - size.height()) / 2, size.width(), size.height()), icon);
        // An icon 16 wide moves the title from x 10 to x 36.
        titleX = 10 + size.width() + 10;
    }
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(m_titleColor.isNull() ? QColor(Qt::black) : m_titleColor.color());
    // The rectangle has the title's own width and clipping to it is off, so a long title is
    // neither shortened nor wrapped.
    painter.drawText(QRectF(titleX, (bh - metrics.height()) / 2, metrics.horizontalAdvance(text()), metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text());
}

void MGPopupButton::enterEvent(QEnterEvent*)
{
    if (isEnabled()) {
        setLookState(true, false);
    }
}

void MGPopupButton::leaveEvent(QEvent*)
{
    if (isEnabled()) {
        setLookState(false, false);
    }
}

void MGPopupButton::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        // Clears the highlight as well, since it would otherwise hide the pressed images.
        setLookState(false, true);
    }
}

void MGPopupButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        return;
    }
    // Both flags are cleared before any callback runs, so an action that reads or changes the look
    // starts from the normal state.
    m_highlight = false;
    m_pressed = false;
    switch (clickPartAt(QSizeF(size()), event->position())) {
    case ClickPart::Outside:
        return;
    case ClickPart::Arrow:
        // The arrow strip opens the popup only when both a callback and a target are set;
        // otherwise a click there counts as one on the main part.
        if (m_popupAction && m_target) {
            m_popupAction(this);
            return;
        }
        [[fallthrough]];
    case ClickPart::Main:
        sendMainAction();
        update();
        return;
    }
}

void MGPopupButton::sendMainAction()
{
    // The callback runs before the receivers of clicked(), and the signal goes out even when no
    // callback is set.
    if (m_action) {
        m_action(this);
    }
    emit clicked();
}
