#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <cstdint>

class MGHoverButton;
class QLabel;
class QTimer;
class QWidget;
class TimingAlertWndDelegate;

// The after-tasks count-down: a sheet on the main window that counts the seconds down once a
// second and then asks its delegate to carry the action out, unless the user cancels first. Made
// once and reused. GUI thread; the timer runs on the GUI event loop.
class TimingAlertWnd : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickIntervalMs = 1000;

    explicit TimingAlertWnd(QObject* parent = nullptr);
    ~TimingAlertWnd() override;

    QDialog* window() const { return m_window; }
    MGHoverButton* cancelButton() const { return m_cancelButton; }
    MGHoverButton* nowButton() const { return m_nowButton; }
    QLabel* countDownLabel() const { return m_countDownLabel; }
    int32_t code() const { return m_code; }
    int64_t duration() const { return m_duration; }
    bool isCounting() const;

    // Not owned; it must outlive the count-down (the main window controller owns this window).
    TimingAlertWndDelegate* delegate() const { return m_delegate; }
    void setDelegate(TimingAlertWndDelegate* delegate) { m_delegate = delegate; }

    // Titles the buttons for `code`, restarts the one-second timer and shows the window as a sheet
    // of `forWindow` (a free window when null).
    void countDownByCode(int32_t code, int64_t duration, QWidget* forWindow);
    // One tick: a second less; below 0 the action follows.
    void startCountingDown();
    void clickNowButton();
    void clickCancelButton();

private:
    void windowDidLoad();
    void refreshElements();
    void stopTimer();
    void endSheet();

    QPointer<QDialog> m_window;
    MGHoverButton* m_cancelButton = nullptr;
    MGHoverButton* m_nowButton = nullptr;
    QLabel* m_countDownLabel = nullptr;
    QTimer* m_timer = nullptr;
    int32_t m_code = 0;
    int64_t m_duration = 0;
    TimingAlertWndDelegate* m_delegate = nullptr;
};
