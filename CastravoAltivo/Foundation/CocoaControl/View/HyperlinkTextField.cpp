/*
 * Shows attributed text and makes its links clickable. Painting, measuring and hit testing all
 * start from displayedValue, which supplies a font where the text has none, and painting and hit
 * testing share titleRect, so the link rectangles follow the text as drawn. Nothing is cached: the
 * link pieces are worked out again for each pointer move and left release, so they follow changes
 * of text, font or width.
 */
#include "Foundation/CocoaControl/View/HyperlinkTextField.h"

#include "Foundation/CocoaControl/View/LinkOpener.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kTextInset = 2;

} // namespace

HyperlinkTextField::HyperlinkTextField(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void HyperlinkTextField::setAttributedStringValue(const AttributedString& value)
{
    m_value = value;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QRectF HyperlinkTextField::titleRect() const
{
    return QRectF(rect()).adjusted(kTextInset, 0, -kTextInset, 0);
}

AttributedString HyperlinkTextField::displayedValue() const
{
    AttributedString value = m_value;
    // Only the first character is examined: if it names a family or a size, the value is used as
    // it stands, even if later characters have no font.
    if (!value.isEmpty() && !value.attributesAtIndex(0).hasProperty(QTextFormat::FontFamilies) &&
        !value.attributesAtIndex(0).hasProperty(QTextFormat::FontPixelSize) &&
        !value.attributesAtIndex(0).hasProperty(QTextFormat::FontPointSize)) {
        // The field's font goes under the text's own attributes.
        QTextCharFormat fieldFont;
        fieldFont.setFont(font());
        AttributedString withFont(value.string(), fieldFont);
        for (const QTextLayout::FormatRange& range : value.formats()) {
            // Existing formats go on top of the field's font, so whatever they set themselves
            // wins.
            withFont.addAttributes(range.format, range.start, range.length);
        }
        // The copy was built from the bare string and a character format, so the paragraph style
        // must be carried over separately.
        withFont.setParagraphStyle(value.paragraphStyle());
        value = withFont;
    }
    return value;
}

std::unique_ptr<QTextLayout> HyperlinkTextField::textView() const
{
    return displayedValue().layoutForWidth(titleRect().width());
}

// Cuts each link run at the line breaks. A run over characters 5 to 25, with lines covering 0 to
// 15 and 15 to 30, gives two pieces, 5 to 15 and 15 to 25, both carrying the full run's location
// and length.
QList<HyperlinkInfo> HyperlinkTextField::hyperlinkInfos() const
{
    QList<HyperlinkInfo> infos;
    const AttributedString value = displayedValue();
    const QList<AttributedString::LinkRun> runs = value.linkRuns();
    if (runs.isEmpty()) {
        return infos;
    }
    const auto layout = value.layoutForWidth(titleRect().width());
    const QPointF origin = titleRect().topLeft();
    for (const AttributedString::LinkRun& run : runs) {
        const qsizetype runEnd = run.start + run.length;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qsizetype from = std::max<qsizetype>(run.start, line.textStart());
            const qsizetype to = std::min<qsizetype>(runEnd, line.textStart() + line.textLength());
            // The run has no characters on this line.
            if (from >= to) {
                continue;
            }
            const qreal x1 = line.cursorToX(int(from));
            const qreal x2 = line.cursorToX(int(to));
            // In right-to-left text the end of a piece can lie left of its start, hence the
            // minimum and the absolute width. The layout's lines start at y 0, so the title origin
            // is added.
            const QRectF piece(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::fabs(x2 - x1), line.height());
            infos.append(HyperlinkInfo{run.start, run.length, run.url, piece});
        }
    }
    return infos;
}

QSize HyperlinkTextField::sizeHint() const
{
    // Text is measured at no less than 100 wide, so a field that is still tiny does not ask for a
    // tall, narrow column.
    const QSizeF size = displayedValue().sizeForWidth(std::max(100.0, titleRect().width()), 1e6);
    // Measuring excluded the insets, so both are added back: a text width of 61.2 gives 66. Empty
    // text still gets a height of 16.
    return QSize(qCeil(size.width() + 2 * kTextInset), std::max(qCeil(size.height()), 16));
}

void HyperlinkTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    displayedValue().drawInRect(painter, titleRect());
}

void HyperlinkTextField::mouseMoveEvent(QMouseEvent* event)
{
    bool overLink = false;
    for (const HyperlinkInfo& info : hyperlinkInfos()) {
        if (info.rect.contains(event->position())) {
            overLink = true;
            break;
        }
    }
    if (overLink) {
        setCursor(Qt::PointingHandCursor);
    } else {
        // Falls back to the cursor inherited from the parent.
        unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void HyperlinkTextField::mousePressEvent(QMouseEvent* event)
{
    // Accepted so that the parent does not see the press; links open on release.
    event->accept();
}

void HyperlinkTextField::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The piece under the pointer names the link; a wrapped link opens once, whichever line.
    for (const HyperlinkInfo& info : hyperlinkInfos()) {
        if (info.rect.contains(event->position())) {
            LinkOpener::openURLString(info.url);
            return;
        }
    }
}
