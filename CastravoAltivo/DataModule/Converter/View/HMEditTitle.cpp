/*
 * Switches one line edit between a painted label and a live editor. setIsEditable is the single
 * switch: the constructor sets the label state, and a mouse press applies the delegate's answer.
 * Return, Enter or a lost focus lead to endEditing, which reports the end but leaves the field
 * editable; only another setIsEditable call turns it back into a label.
 */
#include "DataModule/Converter/View/HMEditTitle.h"

#include "DataModule/Converter/View/HMEditTitleDelegate.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

HMEditTitle::HMEditTitle(QWidget* parent) : QLineEdit(parent)
{
    // m_editable starts true, so the label state has to be set here; no signal is sent, as only a
    // turn to editable does that.
    setIsEditable(false);
}

void HMEditTitle::setIsEditable(bool editable)
{
    // Taken before m_editable changes: a further click during an edit passes true again and must
    // not announce a second start.
    const bool began = editable && !m_editable;
    m_editable = editable;
    m_ended = false;
    setReadOnly(!editable);
    setFrame(editable);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    QPalette colours = palette();
    if (editable) {
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, Qt::black);
        setAutoFillBackground(true);
    } else {
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
        setAutoFillBackground(false);
    }
    setPalette(colours);
    if (editable) {
        setFocus(Qt::OtherFocusReason);
    }
    update();
    if (began) {
        emit editingDidBegin();
    }
}

void HMEditTitle::mousePressEvent(QMouseEvent* event)
{
    if (auto* asker = dynamic_cast<HMEditTitleShouldBeginEdit*>(m_delegate.data())) {
        setIsEditable(asker->hmEditTitleShouldBeginEdit(this));
    }
    // Runs after the switch, so the same click places the cursor in the field that has just become
    // editable.
    QLineEdit::mousePressEvent(event);
}

void HMEditTitle::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        endEditing();
    }
}

void HMEditTitle::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    endEditing();
}

void HMEditTitle::endEditing()
{
    // Whoever handles the end may show a box, whose focus-out arrives before the field is
    // switched off: that is still the same edit.
    if (m_editable && !m_ended) {
        m_ended = true;
        emit editingDidEnd();
    }
}

void HMEditTitle::paintEvent(QPaintEvent* event)
{
    if (m_editable) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Long titles keep both their start and their end visible.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    // Two pixels stay free at each side: a field 100 wide elides its text to 96.
    const QRect area = rect().adjusted(2, 0, -2, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}
