#pragma once

#include "BasicModule/TimeScheduler/TimingAlertWndDelegate.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarDelegate.h"
#include "MainModule/AppEntry/IFeedbackReporter.h"
#include "MainModule/AppEntry/MainPageRegistry.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AddToTaskAnimationWnd;
class CustomTitleBarWindow;
class QMSimpleWindow;
struct Notification;
class TimingAlertWnd;
class FSTabIndicator;
class MGHoverButton;
class MGPopupButton;
class QLabel;
class QMenuBar;
class QVToolBar;
class QVToolBarItem;

// The controller of the application's main window: the 114-point header in the title bar (title,
// feedback button, media-browser button), the centred module tabs with their sliding indicator,
// and the body that shows one module page at a time. Pages are made lazily through the registry
// and kept. Closing the window quits the application. It is also the switchboard between the
// modules: hand-off notifications, the device and camcorder import windows, the after-tasks
// action, the URL-scheme download requests and the media-browser window. GUI thread; the
// hand-off notifications may be posted on any thread and are handled on the GUI thread.
class MainWindowCtrl : public QObject,
                       public QVToolBarDelegate,
                       public IFeedbackReporter::Delegate,
                       public TimingAlertWndDelegate,
                       public IDeviceMediaLoadWndCtrl::Delegate,
                       public ICameraDeviceManager::ShowInfoDelegate,
                       public ICameraWindowController::Delegate,
                       public IMediaBrowser::Delegate {
    Q_OBJECT
public:
    // Module tags of the tab bar.
    enum Tag : int64_t { TagConvert = 0, TagDownload = 1, TagBurn = 2, TagTransfer = 3, TagToolbox = 4, TagEdit = 5 };
    static constexpr int kHeaderHeight = 114;
    static constexpr int kItemHeight = 80;
    static constexpr int kIndicatorHeight = 2;

    // `allowDownload` answers whether the Download tab exists (the download switch is off).
    MainWindowCtrl(MainPageRegistry registry, std::function<bool()> allowDownload, QObject* parent = nullptr);
    ~MainWindowCtrl() override;

    CustomTitleBarWindow* window() const { return m_window; }
    QVToolBar* toolBar() const { return m_toolBar; }
    FSTabIndicator* tabIndicator() const { return m_indicator; }
    MGHoverButton* feedbackButton() const { return m_feedback; }
    QWidget* bodyView() const { return m_body; }
    QWidget* currentPageView() const { return m_bodyContent; }

    void setWindowTitle(const QString& title);
    // The main menu: a global menu where the desktop has one, otherwise in the header strip. The
    // window takes the bar.
    void setMainMenu(QMenuBar* menu);
    void gotoConvertView();
    void gotoDownloadView();
    void gotoTransferView();
    void gotoToolboxView(bool show);
    void gotoBurnView() {}
    void gotoEditView(bool) {}
    // Any thread; from a worker the view is shown later on the GUI thread.
    void addSubviewToBodyView(QWidget* view);
    void toolBarItemChanged(QVToolBarItem* sender);
    // Where the first item with `tag` was last drawn, in the bar; null when there is none.
    QRect toolBarItemFrame(int64_t tag) const;
    bool allowDownload() const;
    bool isHasTask() const;
    bool isScreenRecording() const;
    void theme();
    // Sheets of the main window drop from just below the tab indicator.
    QRect windowWillPositionSheet(const QRect& rect) const;
    void clickFeedback();

    // The gap and item width of the tab bar for an interface language.
    struct TabMetrics {
        int gap;
        int itemWidth;
    };
    static TabMetrics tabMetricsForLanguage(const QString& language);
    // Lays the tabs out again for `language` (the interface language by default).
    void layoutToolBarForLanguage(const QString& language);

    bool toolBarShouldSelectItem(QVToolBar* bar, QVToolBarItem* item) override;
    void feedbackDidSendSuccess(IFeedbackReporter& reporter) override;
    void feedbackDidSendFailed(IFeedbackReporter& reporter, int64_t code) override;

    // ---- Hand-offs (MainWindowCtrl+HandOff.cpp)
    // The fly-in's start side when no start rectangle is given.
    static constexpr int kFlyInStartSide = 40;
    // The fly-in ends this far below the tab's icon.
    static constexpr int kFlyInTargetDrop = 32;
    static constexpr int kDeviceBubbleShowMs = 5000;
    static constexpr int kCountDownSeconds = 30;

    void addToConvertingCtrl(const Notification& notification);
    void addToTransferCtrl(const Notification& notification);
    // `start` in window coordinates; an empty one starts in the middle of the window.
    void startAddAmintionWithTag(const QRectF& start, int64_t tag);
    // The fly-in overlay, null before the first hand-off.
    AddToTaskAnimationWnd* addToTaskAnimationWnd() const;
    void loaderMobileDevice();
    void loaderCamerDevice();
    void deviceMediaNeedAdd(IDeviceMediaLoadWndCtrl* window,
                            const QList<std::shared_ptr<IM_MediaItem>>& medias) override;
    void notifyStartCameraLoader() override;
    void notifyShowCameraInfomation(const ICameraItem& item) override;
    void notifyShowCameraInfoForID() override;
    void notifyCancelCameraLoader() override;
    QString authorizationPathWindow(const QString& path) override;
    void notifyCancelLoadCameraVideo() override;
    void showTimingWnd();
    void excuteTaskRightNowByCode(int32_t code) override;
    // Null before the first count-down.
    TimingAlertWnd* timingAlertWnd() const { return m_timingAlert.get(); }
    void showDeviceConnectBubble(const QString& deviceName);
    void hiddenTipsWindow();
    bool isDeviceBubbleShown() const { return m_deviceBubbleShown; }

    // ---- URL-scheme requests (MainWindowCtrl+GetURL.cpp)
    static inline const QString kSchemePrefix = QStringLiteral("tovlyn://");
    static inline const QString kFieldSeparator = QStringLiteral("-QV-GUES-");
    static inline const QString kItemSeparator = QStringLiteral("-QV-ITEM-");
    static inline const QString kPlaylistMarker = QStringLiteral("resolution=playlist-QV-GUES-");
    static constexpr int kMinLinkLength = 9;
    static constexpr int64_t kPlainLinkIntervalMs = 1000;
    // A monotonic clock in milliseconds.
    using MonotonicClock = std::function<int64_t()>;

    // One text the start-up hands over (this copy's arguments or a later copy's): a "tovlyn://"
    // request or a plain web address. Dropped while a sheet or a modal window runs.
    void handleGetURLEvent(const QString& text);
    void downloadAll(const QString& playlist);
    // The field parser of the playlist form: a missing value or "null" gives "".
    static QVariantMap parseURLToDictionary(const QString& text);
    // Percent escapes removed as UTF-8, else ASCII, else Mac OS Roman; unchanged when none fits.
    static QString parseURL(const QString& text);
    // The first line as an http(s) link ("www." gets "http://"), percent escapes decoded; null
    // for anything else.
    static QString formatMutiURL(const QString& text);
    void setMonotonicClock(MonotonicClock clock) { m_clock = std::move(clock); }

    // ---- Media browser (MainWindowCtrl+MediaBrowser.cpp)
    static constexpr int kMediaBrowserWidth = 320;
    static constexpr int kMediaBrowserGap = 50;
    static constexpr int kMediaBrowserFadeMs = 200;
    static constexpr int kMediaBrowserButtonWidth = 124;
    static inline const QString kMediaBrowserFrameKey = QStringLiteral("com.frame.window.mediabrowser.app");
    struct MediaBrowserPlacement {
        int mainX;
        int browserX;
    };
    // Where the two windows go on a screen whose visible area is `visible`: side by side, 50
    // apart and centred together when they fit, else the main window centred and the browser at
    // the right edge.
    static MediaBrowserPlacement mediaBrowserPlacement(const QRect& visible, const QRect& mainFrame, int browserWidth);
    // The media-browser button's x and width changes for an interface language.
    static QPoint mediaBrowserButtonAdjustment(const QString& language);
    void setupMediaBrowser();
    void clickMediaBrowers();
    void closeMediaBrowser();
    void themeMediaBrowser();
    void importMediasFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& items) override;
    QMSimpleWindow* mediaBrowserWindow() const;
    MGPopupButton* mediaBrowserButton() const { return m_mediaBrowser; }
    bool isMediaBrowserShown() const { return m_mediaBrowserShown; }

private:
    // Runs `handler` on the GUI thread: at once there, else queued (the handlers touch windows).
    void onGuiThread(std::function<void()> handler);
    void registerHandOffObservers();
    static QRectF aminFrameFromUserInfo(const QVariantMap& userInfo, qreal windowHeight);
    // Ends running modal windows and sheets; their exec() returns 0.
    static void stopModalWindows();
    static bool isModalRunning();
    void takeBackCameraShowInfo();
    // Runs the device window modally over the main window, then takes the hub's show-info back.
    void runDeviceMediaLoadWnd(const QString& loadType, bool isMobileDevice);
    QRect mainWindowFrame() const;
    void initDeviceMediaLoadWndCtrl();
    void initMediaBrowerWindow();
    void mediaBrowserWindowWillClose();
    void fadeMediaBrowser(qreal to);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setupToolBar();
    void addTabItem(const QString& title, int64_t tag, const QString& image, const QString& selected,
                    const QString& alternate);
    void layoutToolBar();
    QString m_language;
    void layoutHeader();
    void setContentView(QWidget* view);
    QWidget* emptyPage();
    void moveIndicatorToTag(int64_t tag);
    void windowWillClose();

    MainPageRegistry m_registry;
    std::function<bool()> m_allowDownload;
    QPointer<CustomTitleBarWindow> m_window;
    QWidget* m_header = nullptr;
    QWidget* m_lineView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QMenuBar* m_menu = nullptr;
    QVToolBar* m_toolBar = nullptr;
    FSTabIndicator* m_indicator = nullptr;
    MGHoverButton* m_feedback = nullptr;
    MGPopupButton* m_mediaBrowser = nullptr;
    QWidget* m_body = nullptr;
    QPointer<QWidget> m_bodyContent;
    QWidget* m_emptyPage = nullptr;
    std::unique_ptr<IConvertPage> m_convert;
    std::unique_ptr<IDownloadPage> m_download;
    std::unique_ptr<ITransferPage> m_transfer;
    std::unique_ptr<IToolboxPage> m_toolbox;
    std::unique_ptr<IFeedbackReporter> m_feedbackReporter;
    IModulePage* m_currentPage = nullptr;

    QPointer<AddToTaskAnimationWnd> m_animationWnd;
    std::unique_ptr<IDeviceMediaLoadWndCtrl> m_deviceMediaLoadWnd;
    std::unique_ptr<ICameraWindowController> m_cameraWindow;
    std::unique_ptr<TimingAlertWnd> m_timingAlert;
    QTimer m_deviceBubbleTimer;
    bool m_deviceBubbleShown = false;
    MonotonicClock m_clock;
    std::optional<int64_t> m_lastPlainLinkMs;
    std::unique_ptr<IMediaBrowser> m_mediaBrowserHost;
    QPointer<QMSimpleWindow> m_mediaBrowserWindow;
    bool m_mediaBrowserShown = false;
};
