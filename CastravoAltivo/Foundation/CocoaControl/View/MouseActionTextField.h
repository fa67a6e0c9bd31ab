#pragma once

#include <QLineEdit>

class MouseActionTextFieldDelegate;

// A text field that hands every mouse press to its delegate and nothing else: a click never
// starts editing or selection in it. GUI thread.
class MouseActionTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit MouseActionTextField(QWidget* parent = nullptr);

    MouseActionTextFieldDelegate* delegate() const { return m_delegate; }
    // Not owned; the delegate must outlive the field or be reset to null first.
    void setDelegate(MouseActionTextFieldDelegate* delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MouseActionTextFieldDelegate* m_delegate = nullptr;
};
