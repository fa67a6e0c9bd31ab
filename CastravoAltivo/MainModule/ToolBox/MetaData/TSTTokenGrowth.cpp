/*
 * Keeps the tokens only as joined text, parsing them again to measure or draw, and lets the base
 * class size the frame through the intrinsicContentSize1() override.
 */
#include "MainModule/ToolBox/MetaData/TSTTokenGrowth.h"

#include <QPainter>

TSTTokenGrowth::TSTTokenGrowth(const QRect& frame, QWidget* parent) : TSTTextGrowth(frame, parent) {}

QStringList TSTTokenGrowth::objectValue() const
{
    QStringList tokens;
    // "A | |B" gives A and B: parts are trimmed and blank ones dropped.
    for (const QString& part : toPlainText().split(kTokenizingCharacter)) {
        const QString token = part.trimmed();
        if (!token.isEmpty()) {
            tokens.append(token);
        }
    }
    return tokens;
}

void TSTTokenGrowth::setObjectValue(const QStringList& tokens)
{
    // This also refits the frame, measuring the tokens through the override below.
    setStringValue(tokens.join(kTokenizingCharacter));
}

QSizeF TSTTokenGrowth::intrinsicContentSize1() const
{
    return {double(width()), CustomTokenFieldCell::heightForTokens(objectValue(), font(), width())};
}

void TSTTokenGrowth::paintEvent(QPaintEvent* event)
{
    if (isEditing()) {
        TSTTextGrowth::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    m_cell.drawWithFrame(painter, QRectF(viewport()->rect()), objectValue(), font(), palette().color(QPalette::Base),
                         palette().color(QPalette::Text));
}

void TSTTokenGrowth::focusOutEvent(QFocusEvent* event)
{
    // The base handler clears the editing flag, without which the next paint would still show the
    // raw text.
    TSTTextGrowth::focusOutEvent(event);
    // Back to tokens: fit the frame to them.
    adjustFrame(false);
    viewport()->update();
}
