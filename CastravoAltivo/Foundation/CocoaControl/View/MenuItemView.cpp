/*
 * Draws a row from its enabled, selected and hover flags and sends its action on a press. The
 * flags are read afresh at each draw, while the plain setters only store their value, so an owner
 * that changes one must ask for a redraw.
 */
#include "Foundation/CocoaControl/View/MenuItemView.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include <QFontMetricsF>
#include <QPainter>

MenuItemView::MenuItemView(QWidget* parent) : QWidget(parent) {}

void MenuItemView::setTarget(QObject* target)
{
    m_target = target;
    // The guarded pointer turns null when the target is destroyed. This flag then still tells
    // "target gone", where nothing is sent, from "no target set", where the action is sent.
    m_hasTarget = target != nullptr;
}

void MenuItemView::sendTargetAction()
{
    if (m_enable && m_action && (!m_hasTarget || m_target)) {
        m_action(this);
    }
}

QColor MenuItemView::currentBackgroundColor() const
{
    if (!m_enable) {
        return ThemeColor::backgroundColor();
    }
    // Selection and hover look the same; a disabled row has returned above and shows neither.
    return m_selected || m_hover ? ThemeColor::titleBarColor() : ThemeColor::popWinBackgroundColor();
}

QImage MenuItemView::currentIcon() const
{
    return m_selected || m_hover ? m_alterIcon : m_icon;
}

QRectF MenuItemView::titleRect() const
{
    const QFont font = FontExtension::systemFontOfSize(11);
    const QSizeF text = QFontMetricsF(font).boundingRect(QRectF(0, 0, 200, 26), Qt::TextSingleLine, m_title).size();
    // The title starts 10 points of margin and 6 of gap after the icon: a 20-point icon puts it at
    // 36. The normal icon is measured even when the other is shown, so hovering does not shift the
    // title.
    return {imagePointSize(m_icon).width() + 6 + 10, (height() - text.height()) / 2, text.width(), text.height()};
}

void MenuItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_bgColor = currentBackgroundColor();
    painter.fillRect(rect(), m_bgColor);
    const QImage icon = currentIcon();
    if (!icon.isNull()) {
        const QSizeF size = imagePointSize(icon);
        painter.drawImage(QRectF(10, (height() - size.height()) / 2, size.width(), size.height()), icon);
    }
    if (!m_title.isEmpty()) {
        const QFont font = FontExtension::systemFontOfSize(11);
        painter.setFont(font);
        painter.setPen(ThemeColor::commonTextColor().color());
        const QRectF rect = titleRect();
        // The spare point keeps rounding from cutting a title that just fits.
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, rect.width() + 1));
    }
}

void MenuItemView::mousePressEvent(QMouseEvent*)
{
    // Set before the action is sent, so the action sees its sender selected and may change that
    // before the redraw.
    m_selected = true;
    sendTargetAction();
    update();
}

void MenuItemView::enterEvent(QEnterEvent*)
{
    if (m_enable) {
        m_hover = true;
        repaint();
    }
}

void MenuItemView::leaveEvent(QEvent*)
{
    if (m_enable) {
        m_hover = false;
        repaint();
    }
}
