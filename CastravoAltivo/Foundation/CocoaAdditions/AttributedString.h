#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QUrl>

#include <memory>
#include <optional>

// The blue of links and link labels: readable on the dark theme's backgrounds as on light ones.
inline const QColor kSystemBlueColor = QColor(10, 132, 255);

// Paragraph alignment, with the values the interface files store.
enum TextAlignment {
    TextAlignmentLeft = 0,
    TextAlignmentRight = 1,
    TextAlignmentCenter = 2,
    TextAlignmentJustified = 3,
    TextAlignmentNatural = 4
};

// How a line that does not fit is broken, with the values the interface files store: the first
// two wrap, the others keep one line and clip or truncate it.
enum LineBreakMode {
    LineBreakByWordWrapping = 0,
    LineBreakByCharWrapping = 1,
    LineBreakByClipping = 2,
    LineBreakByTruncatingHead = 3,
    LineBreakByTruncatingTail = 4,
    LineBreakByTruncatingMiddle = 5,
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignmentNatural;
    LineBreakMode lineBreakMode = LineBreakByWordWrapping;

    bool wraps() const { return lineBreakMode == LineBreakByWordWrapping || lineBreakMode == LineBreakByCharWrapping; }
    Qt::Alignment qtAlignment() const;
    // The elision of a single line; Qt::ElideNone for wrapping and clipping modes.
    Qt::TextElideMode elideMode() const;
};

// A text with character attributes (font, colours, underline, link) over ranges and one optional
// paragraph style. Ranges may overlap: at each character the ranges covering it are merged in the
// order they were added, later ones winning. A link is the anchor of a QTextCharFormat
// (`setAnchor(true)`, `setAnchorHref(text)`). Value type; any thread, drawing on the GUI thread.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(const QString& text, const QTextCharFormat& attributes = QTextCharFormat());

    const QString& string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Merges `attributes` into the characters of the range, clipped to the text.
    void addAttributes(const QTextCharFormat& attributes, qsizetype start, qsizetype length);
    void addAttributes(const QTextCharFormat& attributes) { addAttributes(attributes, 0, length()); }
    QTextCharFormat attributesAtIndex(qsizetype index) const;
    // The font of the character: its font attributes over `fallback`.
    QFont fontAtIndex(qsizetype index, const QFont& fallback = defaultFont()) const;
    QList<QTextLayout::FormatRange> formats() const { return m_formats; }

    std::optional<ParagraphStyle> paragraphStyle() const { return m_paragraphStyle; }
    void setParagraphStyle(const std::optional<ParagraphStyle>& style) { m_paragraphStyle = style; }

    // Maximal runs of one link value, in text order.
    struct LinkRun {
        qsizetype start = 0;
        qsizetype length = 0;
        QString url;
    };
    QList<LinkRun> linkRuns() const;

    // The font of characters without a font attribute.
    static QFont defaultFont();

    // The text laid out in lines of `width` (wrapping only when the paragraph style wraps), lines
    // stacked from y 0. Line ends ("\n") break lines.
    std::unique_ptr<QTextLayout> layoutForWidth(qreal width) const;

    // Centred drawing.
    // The size the text needs in a box of that size: the used rectangle of the layout, less a
    // trailing empty line after a final line end; zero for an empty text.
    QSizeF sizeForWidth(qreal width, qreal height) const;
    qreal heightForWidth(qreal width) const;
    qreal widthForHeight(qreal height) const;
    // Draws the text laid out in the rectangle's width, its block centred vertically in the
    // rectangle (it may overflow it); an empty text draws nothing.
    void drawCenteredVerticallyInRect(QPainter& painter, const QRectF& rect) const;
    // Draws the text from the top of the rectangle, clipped to it; one-line paragraph styles that
    // truncate are elided to the width.
    void drawInRect(QPainter& painter, const QRectF& rect) const;

    // Hyperlink.
    // The text with, over its whole length, the link set to the URL's full text, kSystemBlueColor
    // as text colour and a single underline.
    static AttributedString hyperlinkFromString(const QString& text, const QUrl& url);

    friend bool operator==(const AttributedString& a, const AttributedString& b);

private:
    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    std::optional<ParagraphStyle> m_paragraphStyle;
};

Q_DECLARE_METATYPE(AttributedString)
