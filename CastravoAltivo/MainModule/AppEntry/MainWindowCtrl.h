#pragma once

#include "Foundation/CocoaControl/ToolBar/QVToolBarDelegate.h"
#include "MainModule/AppEntry/IFeedbackReporter.h"
#include "MainModule/AppEntry/MainPageRegistry.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class CustomTitleBarWindow;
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
// and kept. Closing the window quits the application. GUI thread.
class MainWindowCtrl : public QObject, public QVToolBarDelegate, public IFeedbackReporter::Delegate {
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

private:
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
};
