#pragma once

#include <QColor>
#include <QWidget>

class EditBackgroundViewDelegate;

// The dark panel behind the edit and trim players. While it responds to the mouse it tells its
// delegate of the pointer entering and leaving and lets presses, moves and the wheel go on to the
// views behind it (its parents); switched off, it swallows them all and tells nobody. GUI thread.
class EditBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit EditBackgroundView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // Not owned.
    EditBackgroundViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(EditBackgroundViewDelegate* delegate) { m_delegate = delegate; }
    bool isRespondMouseEvent() const { return m_respondMouseEvent; }
    void setIsRespondMouseEvent(bool respond) { m_respondMouseEvent = respond; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor{66, 66, 66};
    EditBackgroundViewDelegate* m_delegate = nullptr;
    bool m_respondMouseEvent = true;
};
