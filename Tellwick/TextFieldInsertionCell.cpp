/*
 * Replaces the line edit's caret with one of its own: a proxy style shrinks the built-in caret to
 * zero width, and a timer flips a flag that the paint handler reads. Focus changes, key presses
 * and cursor moves all go through restartBlink, which keeps the timer running only while the field
 * has focus.
 */
#include "TextFieldInsertionCell.h"

#include "TellwickColors.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>

namespace {

// Hides the line edit's own caret, which always takes the text colour; the field draws its own.
class NoCaretStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TextFieldInsertionCell::TextFieldInsertionCell(QWidget* parent) : QLineEdit(parent)
{
    // Built from the style's name, so the proxy gets its own base instance; given the
    // application's style object, it would take ownership of it. setStyle takes no ownership,
    // hence the parent.
    auto* style = new NoCaretStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers on and off together, so 1000 ms gives a 500 ms tick.
    m_blink.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
}

QColor TextFieldInsertionCell::insertionPointColor() const
{
    return TellwickColors::grey177();
}

void TextFieldInsertionCell::restartBlink()
{
    // Starts with the caret visible, so it doesn't vanish while the user types or moves it.
    m_caretOn = hasFocus();
    if (hasFocus()) {
        m_blink.start();
    } else {
        m_blink.stop();
    }
    update();
}

void TextFieldInsertionCell::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void TextFieldInsertionCell::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    restartBlink();
}

void TextFieldInsertionCell::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    restartBlink();
}

void TextFieldInsertionCell::paintEvent(QPaintEvent* event)
{
    // The base paints first, otherwise its background would cover the caret.
    QLineEdit::paintEvent(event);
    if (!m_caretOn || !hasFocus() || hasSelectedText()) {
        return;
    }
    const QRect caret = cursorRect();
    QPainter painter(this);
    painter.fillRect(QRect(caret.center().x(), caret.top(), 1, caret.height()), insertionPointColor());
}
