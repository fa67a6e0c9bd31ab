#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>

class DownloadingActionDelegate;
class MGHoverButton;
class QWidget;

// Which of the hover bar's buttons a task status offers.
struct DownloadingBarButtons {
    bool deleteShown = false;
    bool pause = false;
    bool retry = false;
    bool resume = false;
    bool stop = false;
    // Statuses outside 0 to 9 only hide Retry and leave the rest as it was.
    bool unchanged = false;
};

// The bar of buttons on the right of the downloading row under the mouse: delete, pause, retry,
// resume and stop, shown by the task's status. One instance per list moves from row to row; the
// row it sits in is its delegate. It owns its widget (`view()`), built in code. GUI thread.
class DownloadingActionViewCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 81;

    explicit DownloadingActionViewCtrl(QObject* parent = nullptr);
    ~DownloadingActionViewCtrl() override;

    QWidget* view() const;
    // Not owned.
    DownloadingActionDelegate* delegate() const { return m_delegate; }
    void setDelegate(DownloadingActionDelegate* delegate) { m_delegate = delegate; }

    static DownloadingBarButtons buttonsForTaskState(int32_t status);
    void setButtonStateWithTaskState(int32_t status);
    // Shows the delete button; nothing calls it.
    void displayWithMediaDownloadTask();

    void clickDelete();
    void clickPause();
    void clickRetry();
    void clickResume();
    void clickStop();

    MGHoverButton* deleteButton() const { return m_deleteButton; }
    MGHoverButton* pauseButton() const { return m_pauseButton; }
    MGHoverButton* retryButton() const { return m_retryButton; }
    MGHoverButton* resumeButton() const { return m_resumeButton; }
    MGHoverButton* stopButton() const { return m_stopButton; }

private:
    void send(int32_t type);
    void theme();
    // Lays the shown buttons out from the right edge.
    void layoutButtons();

    QPointer<QWidget> m_view;
    DownloadingActionDelegate* m_delegate = nullptr;
    MGHoverButton* m_deleteButton = nullptr;
    MGHoverButton* m_pauseButton = nullptr;
    MGHoverButton* m_retryButton = nullptr;
    MGHoverButton* m_resumeButton = nullptr;
    MGHoverButton* m_stopButton = nullptr;
};
