#pragma once

#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <memory>

// One line piece of a link in a HyperlinkTextField.
struct HyperlinkInfo {
    qsizetype location = 0; // the link run's character range
    qsizetype length = 0;
    QString url; // the link attribute's value
    QRectF rect; // one line rectangle of the run, in the field's coordinates
};

// A read-only field whose attributed text holds links: the pointer is a hand over them and a
// click on one opens it once (web and mail links only). Neither editable nor selectable. GUI
// thread.
class HyperlinkTextField : public QWidget {
    Q_OBJECT
public:
    explicit HyperlinkTextField(QWidget* parent = nullptr);

    AttributedString attributedStringValue() const { return m_value; }
    void setAttributedStringValue(const AttributedString& value);

    // The bounds less the 2-point text inset at each side.
    QRectF titleRect() const;
    // The value laid out in the title rectangle's width, the field's font applied when the first
    // character has none; lines from y 0.
    std::unique_ptr<QTextLayout> textView() const;
    // One record per line piece of every link run, in text order; empty without links.
    QList<HyperlinkInfo> hyperlinkInfos() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AttributedString displayedValue() const;

    AttributedString m_value;
};
