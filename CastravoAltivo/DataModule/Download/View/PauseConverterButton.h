#pragma once

#include "Foundation/CocoaControl/Control/MGHoverButton.h"

#include <QElapsedTimer>
#include <QPoint>

// The pause / resume button of a row's action bar. Only a single click acts: the second and later
// presses of a multiple click are dropped, so a quick double click cannot pause and resume at once.
// Pending input is not flushed: that would drop unrelated events. GUI thread.
class PauseConverterButton : public MGHoverButton {
    Q_OBJECT
public:
    explicit PauseConverterButton(QWidget* parent = nullptr);

    // How many presses the current click sequence has had, the current one included.
    int clickCount() const { return m_clickCount; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool countPress(const QPoint& at);

    QElapsedTimer m_lastPress;
    QPoint m_lastPressAt;
    int m_clickCount = 0;
    bool m_dropping = false;
};
