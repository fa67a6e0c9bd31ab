#pragma once

#include <QMap>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QWidget>

// The content of the floating tip: a message (with optional links) in a dark rounded bubble with
// an orange outline and an arrow pointing left. GUI thread.
class FloatTipView : public QWidget {
    Q_OBJECT
public:
    explicit FloatTipView(QWidget* parent = nullptr);

    // The message's text: system font 12, light grey; links the same in yellow. Paragraphs have
    // no line spacing, 6 points after and a 24-point first-line indent.
    static QTextCharFormat defaultAttributes();
    static QTextCharFormat defaultLinkAttributes();
    static QTextBlockFormat defaultParagraph();

    // The text box size for `message`, from the width of each of its lines in the default
    // attributes (see properSizeForLines).
    static QSizeF properSizeWithMessage(const QString& message);
    // Rows of 190 points (a line is widened by 24 for the indent; a fraction above 0.85 of a
    // line more than one row long takes one more row), 6 points between lines: (200, height).
    // Without a positive height (no line height), `wholeText`.
    static QSizeF properSizeForLines(const QList<double>& lineWidths, double lineHeight, const QSizeF& wholeText);

    // A tip view for the message, each link key's first occurrence linked to its address;
    // null for a null message. Owned by the caller.
    static FloatTipView* FloatTipViewWithMessage(const QString& message, const QMap<QString, QString>& linkInfo);

    QTextBrowser* messageView() const { return m_textView; }
    // Takes `view` as its only text view; the previous one is deleted.
    void setMessageView(QTextBrowser* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QTextBrowser> m_textView;
};
