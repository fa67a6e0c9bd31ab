/*
 * Splits the string value at commas and paints the pieces as a row of capsules over the background
 * of an optional inner cell. Nothing is cached: tokens() and tokenRectsForFrame() work from the
 * current value and font on each call, and their results match index by index. The background
 * properties are passed on to the inner cell, so every use of it has to allow for null.
 */
#include "Foundation/CocoaControl/Cell/MGTokenTextFieldCell.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"

#include <QFontMetricsF>
#include <QPainterPath>

namespace {

constexpr qreal kTokenPadding = 6;
constexpr qreal kTokenGap = 4;
constexpr qreal kTokenInset = 4;

} // namespace

MGTokenTextFieldCell::MGTokenTextFieldCell(bool withBackgroundCell)
{
    if (withBackgroundCell) {
        m_backgroundCell = std::make_unique<MGTextFieldCell>();
    }
}

MGTokenTextFieldCell::MGTokenTextFieldCell(const MGTokenTextFieldCell& other) : TextFieldCell(other)
{
    // The copy gets an inner cell of its own, and a source without one gives a copy without one.
    if (other.m_backgroundCell) {
        m_backgroundCell = std::make_unique<MGTextFieldCell>(*other.m_backgroundCell);
    }
}

MGTokenTextFieldCell& MGTokenTextFieldCell::operator=(const MGTokenTextFieldCell& other)
{
    if (this != &other) {
        TextFieldCell::operator=(other);
        // The new inner cell is built before the old one is freed. Pointers taken earlier from
        // backgroundCell() are invalid after this.
        m_backgroundCell =
            other.m_backgroundCell ? std::make_unique<MGTextFieldCell>(*other.m_backgroundCell) : nullptr;
    }
    return *this;
}

std::unique_ptr<TextFieldCell> MGTokenTextFieldCell::clone() const
{
    return std::make_unique<MGTokenTextFieldCell>(*this);
}

uint64_t MGTokenTextFieldCell::style() const
{
    // Without an inner cell the answer is 0, the same as for a cell in the custom style;
    // backgroundCell() tells the two apart.
    return m_backgroundCell ? m_backgroundCell->style() : 0;
}

void MGTokenTextFieldCell::setStyle(uint64_t style)
{
    if (m_backgroundCell) {
        m_backgroundCell->setStyle(style);
    }
}

int64_t MGTokenTextFieldCell::drawMode() const
{
    return m_backgroundCell ? m_backgroundCell->drawMode() : 0;
}

void MGTokenTextFieldCell::setDrawMode(int64_t mode)
{
    if (m_backgroundCell) {
        m_backgroundCell->setDrawMode(mode);
    }
}

QString MGTokenTextFieldCell::imageName() const
{
    // In the themed style this is the themed sheet, not the name last given to setImageName().
    return m_backgroundCell ? m_backgroundCell->imageName() : QString();
}

void MGTokenTextFieldCell::setImageName(const QString& name)
{
    if (m_backgroundCell) {
        m_backgroundCell->setImageName(name);
    }
}

QString MGTokenTextFieldCell::normalBGImageSliceName() const
{
    return m_backgroundCell ? m_backgroundCell->normalBGImageSliceName() : QString();
}

void MGTokenTextFieldCell::setNormalBGImageSliceName(const QString& name)
{
    if (m_backgroundCell) {
        m_backgroundCell->setNormalBGImageSliceName(name);
    }
}

QStringList MGTokenTextFieldCell::tokens() const
{
    QStringList tokens;
    for (const QString& piece : stringValue().split(QLatin1Char(','))) {
        // Blanks around a piece are dropped, and so are empty pieces, while duplicates stay: "a,
        // b,,a" gives a, b, a.
        const QString token = piece.trimmed();
        if (!token.isEmpty()) {
            tokens.append(token);
        }
    }
    return tokens;
}

QList<QRectF> MGTokenTextFieldCell::tokenRectsForFrame(const QRectF& frame) const
{
    QList<QRectF> rects;
    const QFontMetricsF metrics(font());
    // The capsule is 4 points taller than the font but leaves at least 1 point free above and
    // below. With a font height of 16, a frame of 30 gives 20, and a frame of 20 gives 18.
    const qreal height = std::min(frame.height() - 2, metrics.height() + 4);
    const qreal y = frame.y() + (frame.height() - height) / 2;
    qreal x = frame.x() + kTokenInset;
    for (const QString& token : tokens()) {
        const qreal width = metrics.horizontalAdvance(token) + 2 * kTokenPadding;
        rects.append(QRectF(x, y, width, height));
        // The row never wraps and may run past the frame. A first token with 30 points of text is
        // 42 wide from x 4, so the next starts at 4 + 42 + 4 = 50.
        x += width + kTokenGap;
    }
    return rects;
}

bool MGTokenTextFieldCell::drawsBackground() const
{
    // The inner cell answers false too, so the result is false either way; the slice is painted by
    // drawWithFrame() instead.
    return m_backgroundCell && m_backgroundCell->drawsBackground();
}

QColor MGTokenTextFieldCell::resolvedTextColor() const
{
    // The inner cell's style and colour take precedence over this cell's own text colour.
    return m_backgroundCell ? m_backgroundCell->resolvedTextColor() : TextFieldCell::resolvedTextColor();
}

void MGTokenTextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    if (m_backgroundCell) {
        m_backgroundCell->drawBackgroundWithFrame(painter, frame);
    }
    drawInteriorWithFrame(painter, frame);
}

void MGTokenTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame)
{
    const QStringList list = tokens();
    // A value that is empty or holds just commas and blanks has no tokens, and the base draws it
    // as an ordinary field.
    if (list.isEmpty()) {
        TextFieldCell::drawInteriorWithFrame(painter, frame);
        return;
    }
    const QList<QRectF> rects = tokenRectsForFrame(frame);
    painter.save();
    // Intersecting keeps the caller's clip in force while cutting off tokens that overrun the
    // frame; the restore below undoes the clip, font, pen and hint.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QPainterPath capsule;
        // Half the height as radius turns the ends into half circles.
        const qreal radius = rects[i].height() / 2;
        capsule.addRoundedRect(rects[i], radius, radius);
        painter.fillPath(capsule, ThemeColor::slotColor().color());
        painter.setPen(resolvedTextColor());
        painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine, list[i]);
    }
    painter.restore();
}

void MGTokenTextFieldCell::setUpFieldEditorAttributes(FieldEditor& editor) const
{
    TextFieldCell::setUpFieldEditorAttributes(editor);
    // Both colours follow the base call so that they replace whatever it set, and the edited text
    // matches the drawn tokens.
    editor.setTextColor(resolvedTextColor());
    editor.setInsertionPointColor(ThemeColor::commonTextColor().color());
}
