#pragma once

#include <QLineEdit>
#include <QPointer>

// An output title shown as plain text (middle-elided) that turns into a white edit field when a
// click starts editing. The delegate is not owned; it is asked through HMEditTitleShouldBeginEdit
// when it implements that interface.
class HMEditTitle : public QLineEdit {
    Q_OBJECT
public:
    explicit HMEditTitle(QWidget* parent = nullptr);

    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }

    // true: editable, bordered, white with black text, and focused so that typing starts at once.
    // false: read-only text in the theme's text colour without frame or background.
    void setIsEditable(bool editable);
    bool isEditable() const { return m_editable; }

signals:
    // The field turned editable.
    void editingDidBegin();
    // Editing ended (Return, Enter or focus lost) while the field was editable; sent once per edit.
    void editingDidEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void endEditing();

    QPointer<QObject> m_delegate;
    bool m_editable = true;
    bool m_ended = false; // this edit's end was sent; cleared when the field is switched again
};
