#pragma once

#include <QTimer>
#include <QWidget>

// A spinning busy indicator: twelve spokes whose brightness turns round once a second. Dark
// spokes by default; `changeToLightColor` turns on the light drawing for dark backings.
// GUI thread.
class SpinnerIndicator : public QWidget {
    Q_OBJECT
public:
    enum class ControlSize { Regular, Small };

    explicit SpinnerIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    // false: hidden while stopped.
    void setDisplayedWhenStopped(bool displayed);
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void changeToLightColor();
    bool isLightColor() const { return m_light; }
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size) { m_controlSize = size; }
    // 32 at the regular size, 16 at the small.
    int side() const { return m_controlSize == ControlSize::Regular ? 32 : 16; }
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_step = 0;
    bool m_displayedWhenStopped = true;
    bool m_light = false;
    ControlSize m_controlSize = ControlSize::Regular;
};
