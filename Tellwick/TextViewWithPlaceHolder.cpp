/*
 * Draws a placeholder over an empty text view. Focus changes and a new placeholder request a
 * repaint, and the paint handler then decides through showsPlaceholder.
 */
#include "TextViewWithPlaceHolder.h"

#include <QPaintEvent>
#include <QPainter>

TextViewWithPlaceHolder::TextViewWithPlaceHolder(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
}

void TextViewWithPlaceHolder::setPlaceholderAttrString(const Placeholder& placeholder)
{
    m_placeholder = placeholder;
    viewport()->update();
}

bool TextViewWithPlaceHolder::showsPlaceholder() const
{
    // Asks for the window's focus widget rather than hasFocus(), so the placeholder stays hidden
    // when the window merely becomes inactive.
    return document()->isEmpty() && window()->focusWidget() != this && !m_placeholder.text.isEmpty();
}

void TextViewWithPlaceHolder::focusInEvent(QFocusEvent* event)
{
    // Only schedules a repaint, so it may precede the base handler.
    viewport()->update();
    QTextEdit::focusInEvent(event);
}

void TextViewWithPlaceHolder::focusOutEvent(QFocusEvent* event)
{
    viewport()->update();
    QTextEdit::focusOutEvent(event);
}

void TextViewWithPlaceHolder::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!showsPlaceholder()) {
        return;
    }
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    painter.setFont(m_placeholder.font);
    painter.setPen(m_placeholder.color);
    // Insets the text like the document's own: a margin of 4 leaves 192 x 92 of a 200 x 100
    // viewport.
    const int margin = static_cast<int>(document()->documentMargin());
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_placeholder.text);
}
