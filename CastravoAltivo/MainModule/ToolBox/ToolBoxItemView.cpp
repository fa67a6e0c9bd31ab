/*
 * Draws one clickable tile and tracks the pointer over it. Enter, press and leave set m_isEntered
 * and m_isPressed, of which at most one is true, and each change asks for a repaint. paintEvent()
 * measures the texts, places them with textFrames() and draws them. Positions are worked out from
 * the bottom left and turned over for Qt just before drawing.
 */
#include "MainModule/ToolBox/ToolBoxItemView.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ToolBoxItemView::ToolBoxItemView(const QRect& frame, QWidget* parent)
    : ActionView(parent), m_clickRect(0, 0, frame.width(), frame.height())
{
    setGeometry(frame);
    setAttribute(Qt::WA_Hover);
}

void ToolBoxItemView::setFavicon(const QImage& icon)
{
    m_favicon = icon;
    update();
}

void ToolBoxItemView::setTitle(const AttributedString& title)
{
    m_title = title;
    update();
}

void ToolBoxItemView::setSubTitle(const AttributedString& subTitle)
{
    m_subTitle = subTitle;
    update();
}

// A text too wide for the tile is estimated, not laid out: 250 by 17 in a width of 100 gives 2
// more lines, so 100 by 17 + 34 + 13 = 64. A width of 0 or less returns the natural size, which
// keeps the division away from zero.
QSizeF ToolBoxItemView::calcTextSize(QSizeF natural, bool isEmpty, int width)
{
    if (isEmpty || natural.width() <= width || width <= 0) {
        return natural;
    }
    const qreal lines = std::floor(natural.width() / width);
    return {qreal(width), natural.height() + lines * natural.height() + 13};
}

QSizeF ToolBoxItemView::calcTextSize(const AttributedString& text, int width)
{
    // The natural size: one line per paragraph, however long.
    constexpr qreal kUnbounded = 1e6;
    return calcTextSize(text.sizeForWidth(kUnbounded, kUnbounded), text.isEmpty(), width);
}

int ToolBoxItemView::textWidth(QSizeF bounds, QSizeF iconSize)
{
    // A tile 300 wide with an icon 48 wide starts its texts at 16 + 48 + 10 = 74, leaving 300 - 74
    // - 16 = 210.
    const qreal left = iconSize.isEmpty() ? 0 : kIconLeft + iconSize.width() + kIconGap;
    return int(bounds.width() - left - kRightMargin);
}

ToolBoxItemView::TextFrames ToolBoxItemView::textFrames(QSizeF bounds, QSizeF iconSize, const QSizeF& titleSize,
                                                        const QSizeF& subTitleSize)
{
    const qreal left = iconSize.isEmpty() ? 0 : kIconLeft + iconSize.width() + kIconGap;
    // In a tile 100 high the middle is 60: a title 20 high sits at 66 and a subtitle 16 high at
    // 44, below it. A title 60 high brings a shift of 18, which puts it at 48 and lowers the
    // subtitle by 9.
    const int shift = titleSize.height() > kShiftFreeTitleHeight ? int(0.3 * titleSize.height()) : 0;
    const qreal middle = (bounds.height() + 20) / 2;
    return {QRectF(left, 6 + middle - shift, titleSize.width(), titleSize.height()),
            QRectF(left, middle - (shift / 2 + subTitleSize.height()), subTitleSize.width(), subTitleSize.height())};
}

void ToolBoxItemView::enterEvent(QEnterEvent* event)
{
    ActionView::enterEvent(event);
    m_isEntered = true;
    m_isPressed = false;
    update();
}

void ToolBoxItemView::leaveEvent(QEvent* event)
{
    ActionView::leaveEvent(event);
    m_isEntered = false;
    m_isPressed = false;
    update();
}

void ToolBoxItemView::mousePressEvent(QMouseEvent*)
{
    m_isPressed = true;
    m_isEntered = false;
    update();
}

void ToolBoxItemView::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click: its release is not a click.
    m_secondClick = true;
    m_isPressed = true;
    m_isEntered = false;
    update();
}

void ToolBoxItemView::mouseReleaseEvent(QMouseEvent* event)
{
    // Reading the flag also clears it, so it holds back one release and no more.
    if (std::exchange(m_secondClick, false) || !isEnabled()) {
        return;
    }
    m_isPressed = false;
    m_isEntered = false;
    update();
    if (m_clickRect.contains(event->position())) {
        sendAction();
    }
}

void ToolBoxItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath background;
    // Inset by half a pixel so that the outline, one pixel wide, falls inside the widget.
    background.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    if (m_isPressed) {
        painter.fillPath(background, ThemeColor::toolBoxItemViewColor().color());
    } else if (m_isEntered) {
        painter.fillPath(background, ThemeColor::darkerBoxContentColor().color());
    }
    painter.setPen(QPen(ThemeColor::splitterLineColor().color(), 1));
    painter.drawPath(background);

    const QSizeF iconSize = m_favicon.isNull() ? QSizeF() : QSizeF(m_favicon.deviceIndependentSize());
    if (!m_favicon.isNull()) {
        const QRectF icon(kIconLeft, (height() + 10 - iconSize.height()) / 2, iconSize.width(), iconSize.height());
        painter.drawImage(Geometry::flipped(icon, height()), m_favicon);
    }
    const int width = textWidth(bounds.size(), iconSize);
    const TextFrames frames =
        textFrames(bounds.size(), iconSize, calcTextSize(m_title, width), calcTextSize(m_subTitle, width));
    m_title.drawInRect(painter, Geometry::flipped(frames.title, height()));
    m_subTitle.drawInRect(painter, Geometry::flipped(frames.subTitle, height()));
}
