/*
 * Chooses slice, title colour and icon from the enabled, hover and pressed flags and paints them
 * in layers. drawWithFrame first settles the state's slice and colour, then draws fill, border,
 * background slice and red dot, and leaves icon and title to drawTitle. The title colour is kept
 * between draws, so it is shared state: currentSliceNameWithSetTextColor writes it and drawTitle
 * reads it.
 */
#include "Foundation/CocoaControl/Control/MGHoverButtonCell.h"

#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SliceAssistant.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace {

const QColor kControlTextColor(0, 0, 0);

// An image 40 pixels wide with a device pixel ratio of 2 measures 20.
QSizeF pointSize(const QImage& image)
{
    return QSizeF(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
}

} // namespace

ThemeColor MGHoverButtonCell::normalColor() const
{
    return m_normalColor.isNull() ? ThemeColor::plainColor(kControlTextColor) : m_normalColor;
}

// Disabled wins over hover, and hover over pressed. Only the disabled slice falls back to the
// normal one when unset; the hover and pressed slice names are returned even if empty.
QString MGHoverButtonCell::currentSliceNameWithSetTextColor()
{
    auto orNormal = [this](const ThemeColor& color) { return color.isNull() ? m_normalColor : color; };
    if (!m_enabled) {
        changeTextColor(orNormal(m_disableColor));
        return m_disableSliceName.isEmpty() ? m_normalSliceName : m_disableSliceName;
    }
    if (m_mouseOver) {
        changeTextColor(orNormal(m_overTextColor));
        return m_hoverSliceName;
    }
    if (m_mouseDown) {
        changeTextColor(orNormal(m_downTextColor));
        return m_downSliceName;
    }
    // The title keeps the colour it last had unless a normal colour is stored.
    if (!m_normalColor.isNull()) {
        changeTextColor(m_normalColor);
    }
    return m_normalSliceName;
}

QString MGHoverButtonCell::curIconImageName() const
{
    QString name = m_iconSliceName;
    if (!m_enabled) {
        return name;
    }
    // Here pressed wins over hover, the reverse of the slice choice. A state without an icon of
    // its own keeps the name chosen so far.
    if (m_mouseOver && !m_hoverIconSliceName.isEmpty()) {
        name = m_hoverIconSliceName;
    }
    if (m_mouseDown && !m_downIconSliceName.isEmpty()) {
        name = m_downIconSliceName;
    }
    return name;
}

QSizeF MGHoverButtonCell::iconDrawSize(qreal viewHeight) const
{
    // Needs an icon sheet of its own: unlike drawTitle, this does not fall back to the button's
    // image sheet.
    if (m_iconImageName.isEmpty() || m_iconSliceName.isEmpty()) {
        return {};
    }
    const QImage icon = UIManager::sliceNamed(m_iconSliceName, m_iconImageName);
    if (icon.isNull()) {
        return {};
    }
    // An icon 16 wide with padding 4 and x offset 2 gives 16 + 4 + 2 + 4 = 26.
    return QSizeF(pointSize(icon).width() + iconPadding() + m_iconOffset.x() + iconPadding(), viewHeight);
}

void MGHoverButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, const QFont& font)
{
    // Must run before drawTitle, which paints with the colour that this call stores.
    const QString slice = currentSliceNameWithSetTextColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_enabled) {
        // Stays in force until the restore at the end, so it fades every layer, including the
        // title.
        painter.setOpacity(0.5);
    }
    if (!m_bgColor.isNull()) {
        painter.fillRect(frame, m_bgColor.color());
    }
    if (!m_borderColor.isNull()) {
        painter.setPen(QPen(m_borderColor.color(), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so the inset of 1 keeps the whole stroke
        // inside the frame.
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 4, 4);
    }
    if (m_drawMode == 1) {
        SliceAssistant::draw3PartImage(painter, frame, slice, m_imageName, QPainter::CompositionMode_SourceOver, 1.0,
                                       true);
    } else if (m_drawMode == 2) {
        SliceAssistant::draw9PartImage(painter, frame, slice, m_imageName, QPainter::CompositionMode_SourceOver, 1.0,
                                       true);
    } else {
        const QImage image = UIManager::sliceNamed(slice, m_imageName);
        if (!image.isNull()) {
            painter.drawImage(frame, image);
        }
    }
    if (m_drawRedOval) {
        QPainterPath dot;
        // In a frame 100 wide the dot covers x 88 to 95, which leaves 5 at the right edge.
        dot.addRoundedRect(QRectF(frame.width() - 12, frame.y() + 5, 7, 7), 3.5, 3.5);
        painter.fillPath(dot, ThemeColor::color_F9745F().color());
    }
    drawTitle(painter, title, font, frame);
    painter.restore();
}

QRectF MGHoverButtonCell::drawTitle(QPainter& painter, const QString& title, const QFont& font, const QRectF& frame)
{
    // A stored text rectangle replaces the frame for the layout of title and icon only; the
    // background still uses the full frame.
    const QRectF F = m_textDrawRect.value_or(frame);
    const QFontMetricsF metrics(font);
    const qreal tw = metrics.horizontalAdvance(title);
    const qreal th = metrics.height();
    painter.save();
    painter.setFont(font);
    painter.setPen(m_titleColor.isNull() ? kControlTextColor : m_titleColor.color());

    const QString iconName = curIconImageName();
    const QImage icon = iconName.isEmpty() ? QImage() : UIManager::sliceNamed(iconName, iconSheet());
    QRectF used;
    if (!icon.isNull()) {
        const QSizeF iconSize = pointSize(icon);
        painter.drawImage(
            QRectF(QPointF(iconPadding(), (F.height() - iconSize.height()) / 2 + m_iconOffset.y()), iconSize), icon);
        // A space of 0 means unset and gives 2, so a gap of exactly 0 cannot be had.
        const qreal gap = m_iconTitleSpace == 0 ? 2 : m_iconTitleSpace;
        // With an icon 16 wide, padding 4 and no space set, the title starts at 4 + 16 + 4 + 2 =
        // 26.
        used = QRectF(iconPadding() + iconSize.width() + iconPadding() + gap, (F.height() - th) / 2, tw, th);
        painter.drawText(used, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    } else if (tw <= F.width()) {
        used = QRectF((F.width() - tw) / 2 + F.x(), (F.height() - th) / 2 + F.y(), tw, th);
        painter.drawText(used, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    } else {
        qreal x = F.x();
        // A name without an image means the slice was not found, yet the position still allows 26
        // for an icon. With a width of 80, a title of 100 and F.x() 0, x is (80 - 126) / 2 - 2 =
        // -25.
        if (!iconName.isEmpty()) {
            x = (F.width() - int(tw + 26)) / 2 + F.x() - 2;
        }
        used = QRectF(x, (F.height() - th) / 2 + F.y(), F.width(), F.height());
        // A title too wide for one line wraps at the width of F, starting at the height where a
        // single line would be centred.
        painter.drawText(used, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    }
    painter.restore();
    return used;
}
