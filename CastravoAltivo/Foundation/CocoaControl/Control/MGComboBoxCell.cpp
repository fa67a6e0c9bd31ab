/*
 * Paints the combo box as a background slice and an arrow image, while the line edit, a child
 * widget with a transparent background, shows the text on top. The same cell computes the arrow's
 * frame for painting and for layout, so the text field and the drawn arrow stay in step. The list
 * gets its own scroll bar, which shares one colour with the list's palette.
 */
#include "Foundation/CocoaControl/Control/MGComboBoxCell.h"

#include "Foundation/CocoaControl/Control/KnobOnlyScroller.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>

MGComboBoxCell::MGComboBoxCell(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->setFrame(false);
    lineEdit()->setAttribute(Qt::WA_MacShowFocusRect, false);
    lineEdit()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroller = new KnobOnlyScroller(Qt::Vertical, view());
    view()->setVerticalScrollBar(m_scroller);
    // Has to come after the scroller is created, because the setter uses m_scroller.
    setDropDownMenuBGColor(ThemeColor::metadataWndBGColor());
}

void MGComboBoxCell::setDropDownMenuBGColor(const ThemeColor& color)
{
    m_dropDownMenuBGColor = color;
    m_scroller->setBackgroundColor(color);
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Base, color.color());
    view()->setPalette(palette);
}

void MGComboBoxCell::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // The text runs from the left edge to the arrow.
    const QRectF arrow = m_pullDownCell.frameForComponents(MGPullDownComponentArrow, QRectF(rect()));
    // For an arrow starting at x 180 in a widget 24 high, the field is 176 wide and 20 high, so it
    // ends where the arrow begins.
    lineEdit()->setGeometry(QRect(4, 2, int(arrow.x()) - 4, height() - 4));
}

void MGComboBoxCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF frame(rect());
    m_pullDownCell.drawBackgroundWithSliceName(painter, m_pullDownCell.currentBackgroundSliceName(),
                                               m_pullDownCell.imageName(), frame);
    const QImage arrow = m_pullDownCell.currentArrowImage();
    if (!arrow.isNull()) {
        painter.drawImage(m_pullDownCell.frameForComponents(MGPullDownComponentArrow, frame), arrow);
    }
}
