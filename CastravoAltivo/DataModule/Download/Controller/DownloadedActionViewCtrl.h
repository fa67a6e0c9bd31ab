#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>

class MGHoverButton;
class PauseConverterButton;
class QWidget;

// The codes the action bar sends to the row it sits in.
enum DownloadedActionType : uint64_t {
    DownloadedActionDelete = 1,
    DownloadedActionConverter = 2,
    DownloadedActionTransfer = 3,
    DownloadedActionResume = 4,
    DownloadedActionPause = 5,
    DownloadedActionStop = 6,
};

// Told which button of the action bar was pressed.
class DownloadedActionViewCtrlDelegate {
public:
    virtual ~DownloadedActionViewCtrlDelegate() = default;
    virtual void downloadedActionChangedWithType(uint64_t type) = 0;
};

// The small group of buttons on the right of the media-list row under the mouse: delete, convert
// and add to the transfer list (with a pause / resume and a stop button kept out of sight). One
// instance per list moves from row to row; the row it sits in is its delegate and picks which
// buttons show. It owns its widget (`view()`), built in code. GUI thread.
class DownloadedActionViewCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 81;

    explicit DownloadedActionViewCtrl(QObject* parent = nullptr);
    ~DownloadedActionViewCtrl() override;

    QWidget* view() const;

    // Not owned.
    DownloadedActionViewCtrlDelegate* delegate() const { return m_delegate; }
    void setDelegate(DownloadedActionViewCtrlDelegate* delegate) { m_delegate = delegate; }
    bool bTransfer() const { return m_bTransfer; }
    void setBTransfer(bool value) { m_bTransfer = value; }

    // Looks from the current theme's slices and presets.
    void theme();

    void displayWithDownloaed();
    void displayWithOnlyDelete();
    void displayWithConverter();
    void displayWithConverterFinish();
    void displayWithConvertering();

    void clickDelete();
    void clickConverter();
    void clickTransfer();
    void pauseConverter();
    void resumeConverter();
    void clickStopConverter();

    // The pause button as a pause or as a resume button.
    void setPauseAction();
    void setStartAction();
    bool isPauseForm() const { return m_pauseForm; }

    MGHoverButton* deleteButton() const { return m_deleteButton; }
    MGHoverButton* converterButton() const { return m_converterButton; }
    MGHoverButton* transferButton() const { return m_transferButton; }
    PauseConverterButton* pauseButton() const { return m_pauseButton; }
    MGHoverButton* stopButton() const { return m_deleteConverterButton; }

private:
    void show(bool deleteShown, bool converterShown, bool transferShown);
    void send(uint64_t type);

    QPointer<QWidget> m_view;
    DownloadedActionViewCtrlDelegate* m_delegate = nullptr;
    bool m_bTransfer = false;
    bool m_pauseForm = true;
    MGHoverButton* m_deleteButton = nullptr;
    MGHoverButton* m_converterButton = nullptr;
    MGHoverButton* m_transferButton = nullptr;
    PauseConverterButton* m_pauseButton = nullptr;
    MGHoverButton* m_deleteConverterButton = nullptr;
};
