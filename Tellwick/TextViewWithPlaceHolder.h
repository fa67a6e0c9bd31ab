#pragma once

#include "TellwickExport.h"

#include <QColor>
#include <QFont>
#include <QTextEdit>

// A text view that draws a placeholder while it is empty and not its window's focus widget.
class TELLWICK_EXPORT TextViewWithPlaceHolder : public QTextEdit {
    Q_OBJECT
public:
    // Text drawn in one font and colour.
    struct Placeholder {
        QString text;
        QFont font;
        QColor color;
    };

    explicit TextViewWithPlaceHolder(QWidget* parent = nullptr);

    const Placeholder& placeholderAttrString() const { return m_placeholder; }
    void setPlaceholderAttrString(const Placeholder& placeholder);
    // Whether the placeholder would be drawn now.
    bool showsPlaceholder() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Placeholder m_placeholder;
};
