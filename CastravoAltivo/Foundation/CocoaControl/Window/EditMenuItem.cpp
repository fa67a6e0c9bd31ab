/*
 * Builds and paints one menu row and passes its mouse events on. Each paint works out the tick,
 * the ground and the text colour afresh from the enabled, selected, pointer-in and separator
 * flags, so a plain setter shows only at the next paint. Entering and leaving flip the pointer-in
 * flag here, while drags and releases go to the menu; releasing the button does not call
 * sendTargetAction in this class.
 */
#include "Foundation/CocoaControl/Window/EditMenuItem.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/Window/EditMenu.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"
#include "Platform/Geometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

std::unique_ptr<EditMenuItem> EditMenuItem::initWithTitle(const QString& title, QObject* target, Action action)
{
    if (title.isNull()) {
        return nullptr;
    }
    std::unique_ptr<EditMenuItem> item(new EditMenuItem);
    item->m_title = title;
    item->m_target = target;
    // The QPointer turns null when its target is destroyed, so this flag is what tells "never had
    // a target", where the action still runs, from "target gone", where it must not.
    item->m_hasTarget = target != nullptr;
    item->m_action = std::move(action);
    item->m_titleFont = FontExtension::systemFontOfSize(13);
    item->m_titleColor = QColor::fromRgbF(0.3411764705882353f, 0.3411764705882353f, 0.3411764705882353f);
    const qreal w = QFontMetricsF(FontExtension::systemFontOfSize(11))
                        .boundingRect(QRectF(0, 0, 200, 25), Qt::TextWordWrap, title)
                        .width();
    item->m_titleRect = QRectF(8.5, -1, w, 25);
    // The 17 is two insets of 8.5: a title measured 60 wide gives a row 77 wide, and resizeEvent
    // takes the same 17 off again.
    item->resize(int(w + 17), 30);
    item->setMouseTracking(true);
    return item;
}

std::unique_ptr<EditMenuItem> EditMenuItem::initSeparator()
{
    std::unique_ptr<EditMenuItem> item(new EditMenuItem);
    item->m_separator = true;
    item->m_enable = false;
    item->resize(57, 1);
    return item;
}

void EditMenuItem::setPointerIn(bool in)
{
    m_pointerIn = in;
    repaint();
}

void EditMenuItem::setTitleFont(const QFont& font, const QColor& color)
{
    m_titleFont = font;
    m_titleColor = color;
}

void EditMenuItem::sendTargetAction()
{
    if (m_enable && m_action && (!m_hasTarget || m_target)) {
        m_action(this);
    }
}

QImage EditMenuItem::tickImage() const
{
    return m_selectImage.isNull() ? UIManager::sliceNamedInMain(QStringLiteral("Guidancemap-125")) : m_selectImage;
}

QImage EditMenuItem::currentTickImage() const
{
    if (!m_selected) {
        return {};
    }
    if (m_pointerIn && !m_separator) {
        // An image given to setSelectImage is not used under the pointer; without a highlight
        // image of its own the row falls back to the built-in slice.
        return m_hightlightSelectImage.isNull() ? UIManager::sliceNamedInMain(QStringLiteral("Guidancemap-127"))
                                                : m_hightlightSelectImage;
    }
    return tickImage();
}

QColor EditMenuItem::backgroundColor() const
{
    if (m_enable) {
        return m_pointerIn && !m_separator ? QColor(0, 0, 255) : QColor(Qt::white);
    }
    // Separators land here because initSeparator clears m_enable; a disabled title row stays white
    // even under the pointer.
    return m_separator ? colorWithHexString(QStringLiteral("#e6ecf2")) : QColor(Qt::white);
}

QColor EditMenuItem::textColor() const
{
    if (m_enable) {
        return m_pointerIn && !m_separator ? QColor(Qt::white) : m_titleColor;
    }
    return colorWithHexString(QStringLiteral("#ccd5de"));
}

void EditMenuItem::resizeEvent(QResizeEvent*)
{
    if (!m_separator) {
        m_titleRect.setWidth(width() - 17);
    }
}

void EditMenuItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    const QImage tick = currentTickImage();
    if (!tick.isNull()) {
        const QSizeF size = imagePointSize(tick);
        painter.drawImage(QRectF(8.5, (height() - size.height()) / 2, size.width(), size.height()), tick);
    }
    if (m_separator || m_title.isEmpty()) {
        return;
    }
    // The space is taken from tickImage(), not the tick now shown, so selecting a row does not
    // shift its title. A tick 12 wide puts the text at 25.5.
    m_titleRect.moveLeft(imagePointSize(tickImage()).width() + 8.5 + 5);
    const QRectF target = Geometry::flipped(m_titleRect, height());
    painter.setFont(m_titleFont);
    painter.setPen(textColor());
    painter.drawText(target, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QFontMetricsF(m_titleFont).elidedText(m_title, Qt::ElideRight, target.width()));
}

void EditMenuItem::enterEvent(QEnterEvent*)
{
    if (!m_separator) {
        setPointerIn(true);
    }
}

void EditMenuItem::leaveEvent(QEvent*)
{
    if (!m_separator) {
        setPointerIn(false);
    }
}

void EditMenuItem::mousePressEvent(QMouseEvent* event)
{
    // Taking the press keeps it from travelling on to the parent widget.
    event->accept();
}

void EditMenuItem::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking also delivers moves with no button held, which are dropped here. During a
    // drag Qt keeps sending moves to the row that was pressed, even beyond its edges, so the point
    // is mapped to the menu, which must be an ancestor of this row.
    if (m_menu && event->buttons() != Qt::NoButton) {
        m_menu->mouseDraggedAt(mapTo(m_menu, event->position().toPoint()));
    }
}

void EditMenuItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_menu) {
        m_menu->mouseUpAt(mapTo(m_menu, event->position().toPoint()));
    }
}
