#pragma once

#include <QColor>
#include <QLineEdit>
#include <QTimer>

class QStyle;

// The one-line editor a text cell puts over itself while its text is edited: frameless and
// transparent, so that the cell's own background shows, with a settable insertion-point colour
// (by default the text colour, as QLineEdit draws it). GUI thread.
class FieldEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldEditor(QWidget* parent = nullptr);

    QColor insertionPointColor() const { return m_insertionPointColor; }
    // An invalid colour gives the caret back to QLineEdit.
    void setInsertionPointColor(const QColor& color);
    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_insertionPointColor;
    QStyle* m_caretlessStyle = nullptr; // owned, as a child
    QTimer m_blink;
    bool m_caretShown = true;
};
