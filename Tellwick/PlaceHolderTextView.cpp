/*
 * Keeps the placeholder in the document as real text and moves the view between two states:
 * prepareForTyping, run by a click or by gaining focus, unlocks the view and clears the
 * placeholder, and resign, run by Tab or by losing focus, locks it again. No flag tells which text
 * is shown; the placeholder is recognised by comparing toPlainText with m_placeHolderStr.
 */
#include "PlaceHolderTextView.h"

#include "TellwickColors.h"

#include <QFocusEvent>
#include <QKeyEvent>

PlaceHolderTextView::PlaceHolderTextView(QWidget* parent) : QTextEdit(parent)
{
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    setAcceptRichText(false);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setTextColor(TellwickColors::grey177());
    setReadOnly(true);
}

void PlaceHolderTextView::setTextColor(const QColor& color)
{
    // Hides QTextEdit's setTextColor, which sets only the current character format; changing the
    // palette recolours text already there.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

void PlaceHolderTextView::setPlaceHolderStr(const QString& placeholder)
{
    m_placeHolderStr = placeholder;
    setPlainText(placeholder);
    setTextColor(palette().color(QPalette::PlaceholderText));
    setReadOnly(true);
}

void PlaceHolderTextView::prepareForTyping()
{
    setReadOnly(false);
    if (!m_placeHolderStr.isEmpty() && toPlainText() == m_placeHolderStr) {
        clear();
        setTextColor(TellwickColors::grey177());
    }
}

void PlaceHolderTextView::resign()
{
    if (toPlainText().isEmpty()) {
        setPlainText(m_placeHolderStr);
        setTextColor(palette().color(QPalette::PlaceholderText));
    }
    setReadOnly(true);
    viewport()->update();
}

void PlaceHolderTextView::mousePressEvent(QMouseEvent* event)
{
    // Runs before the base handler so the click lands in the already emptied, editable document.
    prepareForTyping();
    QTextEdit::mousePressEvent(event);
}

void PlaceHolderTextView::focusInEvent(QFocusEvent* event)
{
    prepareForTyping();
    QTextEdit::focusInEvent(event);
}

void PlaceHolderTextView::focusOutEvent(QFocusEvent* event)
{
    resign();
    QTextEdit::focusOutEvent(event);
}

void PlaceHolderTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QLatin1String("\t")) {
        resign();
    }
    QTextEdit::keyPressEvent(event);
}
