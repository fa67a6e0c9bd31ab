/*
 * Measures the wrapped text and resizes the widget to it, never below its created height. Typing
 * reaches adjustFrame(true) through textChanged, while text set by code ends in
 * adjustFrame(false), whose measurement a subclass can replace. The focus events keep the flag
 * that separates the two paths.
 */
#include "MainModule/ToolBox/MetaData/TSTTextGrowth.h"

#include "MainModule/ToolBox/MetaData/TSTGrowth.h"

#include <QTextDocument>

TSTTextGrowth::TSTTextGrowth(const QRect& frame, QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2);
    setGeometry(frame);
    m_originalSize = frame.size();
    connect(this, &QTextEdit::textChanged, this, [this] {
        // Without focus, setStringValue() does the fitting itself, after setPlainText() has fired
        // this signal.
        if (m_isEditing) {
            adjustFrame(true);
        }
    });
}

void TSTTextGrowth::setStringValue(const QString& text)
{
    setPlainText(text);
    m_hasLastIntrinsicSize = false;
    adjustFrame(false);
}

QSizeF TSTTextGrowth::intrinsicContentSize()
{
    if (!m_isEditing && m_hasLastIntrinsicSize) {
        return m_lastIntrinsicSize;
    }
    QTextDocument* text = document();
    // The height depends on where lines wrap, so the width is set before size() is read.
    text->setTextWidth(viewport()->width());
    m_lastIntrinsicSize = QSizeF(width(), text->size().height() + 5.0);
    m_hasLastIntrinsicSize = true;
    return m_lastIntrinsicSize;
}

QSizeF TSTTextGrowth::intrinsicContentSize1() const
{
    QTextDocument* text = document();
    text->setTextWidth(viewport()->width());
    return {double(width()), text->size().height() + 2.0 * frameWidth()};
}

void TSTTextGrowth::adjustFrame(bool editing)
{
    const qreal height = editing ? intrinsicContentSize().height() : intrinsicContentSize1().height();
    const QRect old = geometry();
    // With a created height of 20, a measured 19 keeps 20 and 45 gives 45; an unchanged frame
    // emits nothing.
    const QRect frame = TSTGrowth::adjustedFrame(old, height, m_originalSize, m_direction);
    if (frame != old) {
        setGeometry(frame);
        emit frameDidChange(old, frame);
    }
}

void TSTTextGrowth::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    m_isEditing = true;
}

void TSTTextGrowth::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    m_isEditing = false;
}
