#pragma once

#include "FeedBackDelegate.h"
#include "FeedBackSendWorker.h"
#include "TellwickConfig.h"
#include "TellwickExport.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <optional>

class BordedScrollView;
class QAbstractButton;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QStackedWidget;
class QUrl;
class QWidget;
class TellwickHost;
class TextViewWithPlaceHolder;

// Which pane the feedback window shows; any other value shows "WriteMessage".
enum FeedBackSendState : int {
    FeedBackSendStateWriteMessage = 0,
    FeedBackSendStateSending = 1,
    FeedBackSendStateFailed = 2,
    FeedBackSendStateSucceed = 3,
};

// The feedback window's controller. The application makes one, keeps it, and for every report
// calls, in this order: addProductLogPaths, addDownloadFailedURL, setEmail, resetFeedback, shows
// window(), setThemeStyle, setFrameOriginWithParentRect, then runModal(). Each submit runs one
// FeedBackSendWorker; its outcome returns to the GUI thread and to the delegate there.
// GUI thread only.
class TELLWICK_EXPORT FeedBack : public QObject {
    Q_OBJECT
public:
    // `host` (may be null, not owned) makes the application's controls and answers its theme.
    explicit FeedBack(TellwickHost* host = nullptr, QObject* parent = nullptr);
    ~FeedBack() override;

    void setDelegate(FeedBackDelegate* delegate) { m_delegate = delegate; }
    // The mail settings service and accounts; read from TellwickConfig::load() at start. Without
    // one every send fails with FeedBackErrorNoMailSettings.
    void setConfig(const std::optional<TellwickConfig>& config) { m_config = config; }
    // The folders crash reports are looked for in (FeedBackCollector::defaultCrashFolders()).
    void setCrashFolders(const QStringList& folders) { m_crashFolders = folders; }

    QString email() const { return m_email; }
    void addProductLogPaths(const QStringList& paths) { m_productLogPaths = paths; }
    QStringList productLogPaths() const { return m_productLogPaths; }
    void addDownloadFailedURL(const QString& text) { m_failedURLs = text; }
    QString failedURLs() const { return m_failedURLs; }
    void setEmail(const QString& email) { m_email = email; }
    void resetFeedback();
    // 0 dark, any other value light.
    void setThemeStyle(int style);
    // Centres the window on `parent` (on the screen for the zero rectangle); the size stays.
    void setFrameOriginWithParentRect(const QRect& parent);

    // The top-level window (the host's titled window when it made one).
    QWidget* window() const { return m_window; }
    // Shows the window application-modal and returns when it closes.
    void runModal();

    // Actions of the window's buttons.
    void clickSubmit();
    void cancelSubmit();
    void close();
    void changeImage();
    // True when `url` is the failure text's "log file" link, which reveals the archive.
    bool textFieldOpenURL(const QUrl& url);

    int sendState() const { return m_sendState; }
    // The pane identifier shown now: "WriteMessage", "Sending", "Failed" or "Succeed".
    QString currentPaneIdentifier() const;
    QImage screenImage() const { return m_screenImage; }
    void updateScreenShot();
    void updateScreenShotWithImagePath(const QString& path);
    // The archive of the latest send, kept for the "log file" link; empty before the first send.
    QString archivePath() const;
    // Shows the archive in the file manager; nothing when there is none.
    void loation();
    // The sender address found without the application; this system reads no other program's
    // account files, so there is none and the field keeps what setEmail passed.
    QString findUserEmail() const { return QString(); }
    bool isShaking() const;

    // The link colour of the failure text: the host's "color_7B4DBC", else the palette's link.
    QColor linkColor() const;
    static bool isEmailAddressValid(const QString& text);
    // The window origin that centres a window of `size` on `parent` (integer halves).
    static QPoint originForParentRect(const QRect& parent, const QSize& size);

signals:
    // The window closed; a running modal loop ends.
    void windowClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildWritePane();
    QWidget* buildSendingPane();
    QWidget* buildFailedPane();
    QWidget* buildSucceedPane();
    QAbstractButton* makeCheckBox(QWidget* parent, const QString& title);
    QAbstractButton* setupButton(QWidget* parent, const QString& title, const QRect& geometry);
    QString infoValue(const QString& key) const;
    QColor themeColorFromString(const QString& name, const QColor& fallback) const;
    void setupFailedText(const QColor& textColor);
    void updateEmailLabelString(const QString& text);
    bool isEmailValid() const;
    bool isProblemDescriptionValid() const;
    void shakeWindowEx();
    void switchSendState(int state);
    void sendSuccess();
    void sendFailedWithError(long code);
    void cancelMessageSending();
    void windowWillClose();
    void workerEnded(FeedBackSendWorker* worker);
    bool folderInUse(const QString& folder) const;
    void setScreenImage(const QImage& image);

    TellwickHost* m_host = nullptr;
    FeedBackDelegate* m_delegate = nullptr;
    std::optional<TellwickConfig> m_config;
    QStringList m_crashFolders;
    QStringList m_productLogPaths;
    QString m_email;
    QString m_failedURLs;
    int m_sendState = FeedBackSendStateWriteMessage;
    QImage m_screenImage;

    QPointer<QWidget> m_window;
    QWidget* m_content = nullptr;
    QStackedWidget* m_stateTabView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_emailLabel = nullptr;
    QLineEdit* m_emailTextField = nullptr;
    BordedScrollView* m_scrollView = nullptr;
    TextViewWithPlaceHolder* m_descriptionTextView = nullptr;
    QAbstractButton* m_logCheckBox = nullptr;
    QAbstractButton* m_screenCheckBox = nullptr;
    QLabel* m_screenImageView = nullptr;
    QAbstractButton* m_chooseScreenshort = nullptr;
    QLabel* m_attachmentUsageLabel = nullptr;
    QAbstractButton* m_cancelBtn = nullptr;
    QAbstractButton* m_submitBtn = nullptr;
    QAbstractButton* m_sendingCancelBtn = nullptr;
    QAbstractButton* m_succeedOKBtn = nullptr;
    QAbstractButton* m_failedExitBtn = nullptr;
    QAbstractButton* m_failedRetryBtn = nullptr;
    QLabel* m_succeedIconView = nullptr;
    QLabel* m_failedIconView = nullptr;
    QWidget* m_sendingProgressIndicator = nullptr;
    QLabel* m_messageSendingLabel = nullptr;
    QLabel* m_submitSucceedLabel = nullptr;
    QLabel* m_submitFailedLabel = nullptr;
    QWidget* m_buttonBox = nullptr;
    QPropertyAnimation* m_shake = nullptr;
    QEventLoop* m_modalLoop = nullptr;

    // The worker of the latest submit, until the next submit or a close lets it go.
    FeedBackSendWorker* m_messageSendingThread = nullptr;
    // Every worker still running, the let-go ones included; each is deleted when it ends.
    QList<FeedBackSendWorker*> m_workers;
    // The latest send's work folder; earlier folders are removed once no worker uses them.
    QString m_latestFolder;
};
