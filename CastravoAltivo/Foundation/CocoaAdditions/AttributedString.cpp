/*
 * Holds a text with a list of format ranges and answers questions about a character by merging the
 * ranges that cover it, in the order added. Font lookup, link runs and equality rest on that
 * merge, while layout hands the ranges to QTextLayout and stacks its lines. The paragraph style is
 * kept apart from the ranges.
 */
#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QTextOption>

#include <algorithm>

Qt::Alignment ParagraphStyle::qtAlignment() const
{
    switch (alignment) {
    case TextAlignmentRight:
        return Qt::AlignRight;
    case TextAlignmentCenter:
        return Qt::AlignHCenter;
    case TextAlignmentJustified:
        return Qt::AlignJustify;
    case TextAlignmentLeft:
        return Qt::AlignLeft;
    case TextAlignmentNatural:
        break;
    }
    // Reached by the natural alignment and by a stored value outside the enum.
    return Qt::AlignLeading;
}

Qt::TextElideMode ParagraphStyle::elideMode() const
{
    switch (lineBreakMode) {
    case LineBreakByTruncatingHead:
        return Qt::ElideLeft;
    case LineBreakByTruncatingTail:
        return Qt::ElideRight;
    case LineBreakByTruncatingMiddle:
        return Qt::ElideMiddle;
    default:
        return Qt::ElideNone;
    }
}

AttributedString::AttributedString(const QString& text, const QTextCharFormat& attributes) : m_text(text)
{
    if (!attributes.properties().isEmpty()) {
        addAttributes(attributes);
    }
}

void AttributedString::addAttributes(const QTextCharFormat& attributes, qsizetype start, qsizetype length)
{
    const qsizetype from = std::clamp<qsizetype>(start, 0, m_text.size());
    // The end is reckoned from the unclipped start, and a negative length counts as 0. In 10
    // characters, start 8 with length 5 covers 8 to 10, and start -2 with length 5 covers 0 to 3.
    const qsizetype to = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), from, m_text.size());
    if (to <= from) {
        return;
    }
    QTextLayout::FormatRange range;
    range.start = int(from);
    range.length = int(to - from);
    range.format = attributes;
    // Appending matters: the position in the list decides which range wins.
    m_formats.append(range);
}

QTextCharFormat AttributedString::attributesAtIndex(qsizetype index) const
{
    QTextCharFormat merged;
    for (const auto& range : m_formats) {
        if (index >= range.start && index < range.start + range.length) {
            // merge() overwrites only the properties this format sets, so a colour laid over a
            // bold range leaves it bold.
            merged.merge(range.format);
        }
    }
    return merged;
}

QFont AttributedString::fontAtIndex(qsizetype index, const QFont& fallback) const
{
    const QTextCharFormat format = attributesAtIndex(index);
    // resolve() fills in only what the format leaves unset: a bold-only format keeps the
    // fallback's family and size.
    return format.font().resolve(fallback);
}

QList<AttributedString::LinkRun> AttributedString::linkRuns() const
{
    QList<LinkRun> runs;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QTextCharFormat format = attributesAtIndex(i);
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (href.isEmpty()) {
            continue;
        }
        // Runs join across range borders: the same address on 0 to 3 and on 3 to 6 gives one run
        // of 6. A gap or another address starts a new run.
        if (!runs.isEmpty() && runs.last().start + runs.last().length == i && runs.last().url == href) {
            ++runs.last().length;
        } else {
            runs.append(LinkRun{i, 1, href});
        }
    }
    return runs;
}

QFont AttributedString::defaultFont()
{
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(12);
    return font;
}

std::unique_ptr<QTextLayout> AttributedString::layoutForWidth(qreal width) const
{
    QString text = m_text;
    // QTextLayout breaks at LineSeparator, not at a line feed. One character replaces one, so the
    // format ranges keep their offsets.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(text, defaultFont());
    layout->setFormats(m_formats);
    const ParagraphStyle style = m_paragraphStyle.value_or(ParagraphStyle());
    QTextOption option(style.qtAlignment());
    option.setWrapMode(!style.wraps()                                   ? QTextOption::NoWrap
                       : style.lineBreakMode == LineBreakByCharWrapping ? QTextOption::WrapAnywhere
                                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Setting the width fills the line with text, so it must come before the height is read.
        line.setLineWidth(std::max<qreal>(width, 0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

bool operator==(const AttributedString& a, const AttributedString& b)
{
    // An unset style differs from a default one set explicitly.
    if (a.m_text != b.m_text || a.m_paragraphStyle.has_value() != b.m_paragraphStyle.has_value()) {
        return false;
    }
    if (a.m_paragraphStyle && (a.m_paragraphStyle->alignment != b.m_paragraphStyle->alignment ||
                               a.m_paragraphStyle->lineBreakMode != b.m_paragraphStyle->lineBreakMode)) {
        return false;
    }
    // Compares the merged look, not the stored ranges: one format over 0 to 6 equals the same
    // format added over 0 to 3 and 3 to 6. The texts have equal length by now.
    for (qsizetype i = 0; i < a.m_text.size(); ++i) {
        if (a.attributesAtIndex(i) != b.attributesAtIndex(i)) {
            return false;
        }
    }
    return true;
}
