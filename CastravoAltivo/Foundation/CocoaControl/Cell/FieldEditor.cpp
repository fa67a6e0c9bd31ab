/*
 * Edits one line of text on a transparent ground, with a caret that can have its own colour. A
 * valid colour installs a style that reports a zero caret width, and paintEvent then draws the
 * caret itself. The focus events start and stop the timer that blinks it.
 */
#include "Foundation/CocoaControl/Cell/FieldEditor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>

namespace {

// QLineEdit draws its caret in the text colour, as wide as the style says; a zero width leaves
// the caret to FieldEditor.
class CaretlessStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth) {
            return 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

FieldEditor::FieldEditor(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        update();
    });
}

void FieldEditor::setInsertionPointColor(const QColor& color)
{
    m_insertionPointColor = color;
    if (color.isValid() && !m_caretlessStyle) {
        m_caretlessStyle = new CaretlessStyle;
        // setStyle does not take ownership, so the editor becomes the parent.
        m_caretlessStyle->setParent(this);
        setStyle(m_caretlessStyle);
    } else if (!color.isValid() && m_caretlessStyle) {
        // The editor must let go of the style before it is deleted, or it would keep a dangling
        // pointer.
        setStyle(nullptr);
        delete m_caretlessStyle;
        m_caretlessStyle = nullptr;
    }
    update();
}

void FieldEditor::setTextColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

void FieldEditor::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the caret lies over the text.
    QLineEdit::paintEvent(event);
    if (!m_insertionPointColor.isValid() || !hasFocus() || !m_caretShown) {
        return;
    }
    QPainter painter(this);
    const QRect caret = cursorRect();
    painter.fillRect(QRect(caret.center().x(), caret.top(), 1, caret.height()), m_insertionPointColor);
}

void FieldEditor::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_caretShown = true;
    // The flash time covers one full cycle of on and off, so 1000 ms flips the caret every 500.
    // Zero or less means no blinking, and the caret stays on.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0) {
        m_blink.start(flash / 2);
    }
}

void FieldEditor::focusOutEvent(QFocusEvent* event)
{
    m_blink.stop();
    QLineEdit::focusOutEvent(event);
}
