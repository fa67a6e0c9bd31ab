/*
 * Measures and draws attributed text through the lines that layoutForWidth builds. The height and
 * width queries both go through sizeForWidth, and vertical centring uses that measured height.
 * Drawing clipped to a rectangle has a separate path for a single line that must be elided.
 */
#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cfloat>

namespace {

// Wider than any view, yet inside what the text engine's fixed-point lines can hold.
constexpr qreal kUnboundedExtent = 1 << 24;

// FLT_MAX from widthForHeight becomes 16777216 here; ordinary widths pass unchanged.
qreal bounded(qreal extent)
{
    return extent >= kUnboundedExtent ? kUnboundedExtent : extent;
}

} // namespace

QSizeF AttributedString::sizeForWidth(qreal width, qreal height) const
{
    // The height does not limit the result: taller text is still measured in full.
    Q_UNUSED(height);
    if (isEmpty()) {
        return {0, 0};
    }
    const auto layout = layoutForWidth(bounded(width));
    qreal usedWidth = 0;
    qreal usedHeight = 0;
    const int count = layout->lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout->lineAt(i);
        // The empty line after a final line end is layout bookkeeping, not text.
        if (i == count - 1 && count > 1 && line.textLength() == 0) {
            break;
        }
        // The text's own extent, not the width the line was given, so short text in a wide box
        // measures narrow.
        usedWidth = std::max(usedWidth, line.naturalTextWidth());
        usedHeight = line.y() + line.height();
    }
    return {std::ceil(usedWidth), std::ceil(usedHeight)};
}

qreal AttributedString::heightForWidth(qreal width) const
{
    return sizeForWidth(width, FLT_MAX).height();
}

qreal AttributedString::widthForHeight(qreal height) const
{
    return sizeForWidth(FLT_MAX, height).width();
}

void AttributedString::drawCenteredVerticallyInRect(QPainter& painter, const QRectF& rect) const
{
    if (isEmpty()) {
        return;
    }
    const qreal textHeight = heightForWidth(rect.width());
    const auto layout = layoutForWidth(rect.width());
    // Text 20 high in a rectangle at y 10, height 50, starts at 10 + 25 - 10 = 25. Text taller
    // than the rectangle starts above its top.
    const float y = float(rect.y() + rect.height() / 2 - textHeight / 2);
    layout->draw(&painter, QPointF(rect.x(), y));
}

void AttributedString::drawInRect(QPainter& painter, const QRectF& rect) const
{
    if (isEmpty() || rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    painter.save();
    // Intersecting keeps a clip the caller has already set; restore() undoes this one together
    // with the font and pen.
    painter.setClipRect(rect, Qt::IntersectClip);
    const ParagraphStyle style = m_paragraphStyle.value_or(ParagraphStyle());
    const QFont font = fontAtIndex(0);
    const QFontMetricsF metrics(font);
    // The width is judged with the first character's font for the whole text. Text with a line end
    // is not elided, whatever its style.
    if (style.elideMode() != Qt::ElideNone && !m_text.contains(QLatin1Char('\n')) &&
        metrics.horizontalAdvance(m_text) > rect.width()) {
        // A truncated line keeps the first character's look; runs cannot survive elision.
        const QTextCharFormat format = attributesAtIndex(0);
        painter.setFont(font);
        if (format.hasProperty(QTextFormat::ForegroundBrush)) {
            painter.setPen(format.foreground().color());
        }
        painter.drawText(rect, int(style.qtAlignment() | Qt::AlignTop | Qt::TextSingleLine),
                         metrics.elidedText(m_text, style.elideMode(), rect.width()));
    } else {
        const auto layout = layoutForWidth(rect.width());
        layout->draw(&painter, rect.topLeft());
    }
    painter.restore();
}
