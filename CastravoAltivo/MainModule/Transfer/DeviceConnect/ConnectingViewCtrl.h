#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class MGProgressIndicator;
class QLabel;
class QWidget;

// The connection flow's "Connecting to your device..." page: a computer, an animated middle
// picture and a phone, over a bar that fills in 6.5 s and then waits at 99. One 50 ms timer drives
// both; it runs from the page's making, `stopConnectAnimation` parks it and
// `startConnectAnimation` starts over. GUI thread (both calls hop there from other threads).
class ConnectingViewCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 400;
    static constexpr int kTickMs = 50;
    // Ticks until the bar is full.
    static constexpr int kFullTicks = 130;
    // Frames "loading-00_" to "loading-53_"; after the last the run goes on from frame 1.
    static constexpr int kFrameCount = 54;

    explicit ConnectingViewCtrl(QObject* parent = nullptr);
    ~ConnectingViewCtrl() override;

    QWidget* view() const { return m_view; }
    void startConnectAnimation();
    void stopConnectAnimation();
    // One step of the animation (the timer's).
    void tick();
    void theme();

    bool isAnimating() const { return m_timer.isActive(); }
    // The frame shown last and the bar's value.
    int shownFrame() const { return m_shownFrame; }
    double progressValue() const;
    MGProgressIndicator* progress() const { return m_progress; }
    QLabel* titleLabel() const { return m_title; }

private:
    void showFrame(int frame);

    QPointer<QWidget> m_view;
    QLabel* m_title = nullptr;
    QLabel* m_computer = nullptr;
    QLabel* m_animation = nullptr;
    QLabel* m_phone = nullptr;
    MGProgressIndicator* m_progress = nullptr;
    QTimer m_timer;
    int m_frame = 0;
    int m_ticks = 0;
    int m_shownFrame = 0;
};
