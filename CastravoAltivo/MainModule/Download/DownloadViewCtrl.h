#pragma once

#include "BasicModule/FormatSelector/FormatSelectorDelegate.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrlDelegate.h"
#include "MainModule/AppEntry/IDownloadPage.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrlDelegate.h"
#include "MainModule/Download/Downloading/DownloadingViewCtrDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class BackgroundView;
class CMMenu;
class DownloadedViewCtrl;
class DownloadingViewCtr;
class MGHoverButton;
class MGPopupButton;
class QLabel;
class QStackedWidget;
class QWidget;
class SearchField;

// The Download page: the downloading list and the finished list under the tabs "Downloading" and
// "Finished", below the header band (Paste URL with its menu, Resume All, Pause All, Delete All, the
// turbo switch, the one-click download-then-convert switch and the after-tasks button), and the
// button band under the body (the finished list's commands, the count, the search field). It takes links in (paste, the
// batch dialog, drops on the list), validates them, asks before a link is downloaded again and hands each to the
// downloading list, the only way to the download engine. It owns its lists and its view, built in code. GUI thread.
class DownloadViewCtrl : public QObject,
                         public IDownloadPage,
                         public DownloadingViewCtrDelegate,
                         public DownloadedViewCtrlDelegate,
                         public FormatSelectorDelegate,
                         public TimeSchedulerViewCtrlDelegate {
    Q_OBJECT
public:
    // Download type codes of the link intake.
    static constexpr int32_t kDownloadTypeVideo = 2;
    static constexpr int32_t kDownloadTypeMP3 = 4;
    // Clicks on the intake buttons closer together than this start one intake.
    static constexpr uint64_t kPasteGuardMs = 800;
    static constexpr int kHeadHeight = 50;
    static constexpr int kButtonBandHeight = 44;
    // The one-click switch.
    static constexpr int kSwitchWidth = 75;
    static constexpr int kSwitchHeight = 23;

    // A millisecond clock for differences (GolobFun::timeGetTime unless replaced).
    using Clock = std::function<uint64_t()>;

    explicit DownloadViewCtrl(QObject* parent = nullptr);
    ~DownloadViewCtrl() override;

    DownloadingViewCtr* downloadingViewCtr() const { return m_downloading.get(); }
    DownloadedViewCtrl* downloadedViewCtrl() const { return m_downloaded.get(); }
    // Finished tasks so far, in order.
    int finishedCount() const { return m_finishedCount; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // IDownloadPage.
    QWidget* view() override;
    void startShowView() override;
    void changeToDownloadingView() override;
    void addMediaDownloadTask(const QString& link, const QVariantMap& params) override;
    void addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& page,
                               const QVariantMap& params) override;
    // A download running, a conversion pending or a recording.
    bool isHasTask() const override;
    // The record button exists and is disabled (a recording runs); no recorder exists here.
    bool isRecording() const override;

    // ---- the tabs: the list shown in the body, and the button that shows each
    MGHoverButton* downloadingBtn() const { return m_downloadingBtn; }
    MGHoverButton* downloadedBtn() const { return m_downloadedBtn; }
    bool isShowingFinished() const;
    void switchDispalyContent(MGHoverButton* button);

    // ---- the button band: the finished list's commands
    void deleteItem();
    void openItem();
    void converterItem();
    void transferItem();

    // ---- link intake
    void pasteUrl();
    void batchDownload();
    void downloadMP3();
    void batchDownloadWithType(int32_t type);
    // The single link of the clipboard, else the paste dialog; no code of the application calls it.
    void downloadWithType(int32_t type);
    // The text before the first line feed when it begins "http://" or "https://" (any case), with
    // "http://" put in front when it begins "www."; empty otherwise and for texts too short to tell
    // (under 7 characters, or 7 that are not "http://"). No escapes are decoded.
    static QString formatMutiURL(const QString& text);
    // The links of a text, one per line: formatMutiURL of each line, kept when it has at least 9
    // characters, trimmed of blanks; in order, repeats kept.
    static QStringList separatedValidURLs(const QString& text);
    // Whether the link is downloading or, for the type, downloaded with its file still there.
    bool isHasDownload(const QString& link, int32_t type) const;
    // Selects the link's item in the list that has it and shows that list.
    void seleteDownloadItemByUrl(const QString& link);
    // The paste menu, made anew, at the paste button's bottom-left corner.
    void clickPopupButton();
    std::shared_ptr<CMMenu> pasteListMenu() const { return m_pasteListMenu; }
    // A dropped link: a text, a URL or MIME data.
    void dragURLtoApp(const QVariant& object);
    // The duplicate question: true for "Do not download".
    bool askDoNotDownloadAgain();

    // ---- the header band
    void startAllTask();
    void pauseAllTask();
    void deleteTask();
    void clickSpeedUp();
    void reSetTurboBtn();
    void oneClickConverter();
    void openOneClick();
    void closeOneClick();
    void resetOneConverterBtn();
    void clickTimeShedule();
    // The layout without the after-tasks button; nothing calls it.
    void appStoreLayout();
    void setStateInfoLable(const QString& text);

    // ---- a screen recorder's messages (no recorder exists, so neither arrives)
    void cropWillClose();
    void recordDidEnd(const QString& outFile);

    void theme();

    // DownloadingViewCtrDelegate.
    void downloadItemCountDidChanged() override;
    void mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task) override;
    // DownloadedViewCtrlDelegate.
    void downloadedItemCountDidChange() override;
    // FormatSelectorDelegate.
    void formatSelectorDidSelectItem(int32_t formatID) override;
    // TimeSchedulerViewCtrlDelegate.
    void timeSchedulerValueDidChange(TimeSchedulerViewCtrl* ctrl) override;

    // The widgets, for tests and the gallery.
    MGPopupButton* psateUrlBtn() const { return m_psateUrlBtn; }
    MGHoverButton* startAllTaskBtn() const { return m_startAllTaskBtn; }
    MGHoverButton* pauseAllTaskBtn() const { return m_pauseAllTaskBtn; }
    MGHoverButton* deleteTaskBtn() const { return m_deleteTaskBtn; }
    QLabel* lblTurboTask() const { return m_lblTurboTask; }
    MGHoverButton* turboTaskBtn() const { return m_turboTaskBtn; }
    MGHoverButton* btnLightning() const { return m_btnLightning; }
    MGHoverButton* oneConverterBtn() const { return m_oneConverterBtn; }
    QLabel* lblConverted() const { return m_lblConverted; }
    MGHoverButton* btnRecord() const { return m_btnRecord; }
    MGHoverButton* btnTimeSchedule() const { return m_btnTimeSchedule; }
    BackgroundView* boxLine() const { return m_boxLine; }
    MGHoverButton* deleteItemBtn() const { return m_deleteItemBtn; }
    MGHoverButton* openItemPathBtn() const { return m_openItemPathBtn; }
    MGHoverButton* converterItemBtn() const { return m_converterItemBtn; }
    MGHoverButton* transferItemBtn() const { return m_transferItemBtn; }
    SearchField* searchField() const { return m_searchField; }
    QLabel* stateInfoLable() const { return m_stateInfoLable; }

private:
    void buildView();
    void awakeFromNib();
    void layoutView();
    void setDownloadChangedImage(bool finishedActive);
    void handOver(const QString& link, int32_t type, bool isShowOptions, bool isNOPlaylist);
    QRect windowFrame() const;
    // The finished list's side of the duplicate test and of selecting a known link.
    QString finishedFileOfUrl(const QString& link) const;
    bool selectFinishedItemByUrl(const QString& link);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_view;
    std::unique_ptr<DownloadingViewCtr> m_downloading;
    std::unique_ptr<DownloadedViewCtrl> m_downloaded;
    BackgroundView* m_tabBox = nullptr;
    MGHoverButton* m_downloadingBtn = nullptr;
    MGHoverButton* m_downloadedBtn = nullptr;
    QStackedWidget* m_bodyStack = nullptr;
    BackgroundView* m_headBox = nullptr;
    MGPopupButton* m_psateUrlBtn = nullptr;
    MGHoverButton* m_startAllTaskBtn = nullptr;
    MGHoverButton* m_pauseAllTaskBtn = nullptr;
    MGHoverButton* m_deleteTaskBtn = nullptr;
    QLabel* m_lblTurboTask = nullptr;
    MGHoverButton* m_turboTaskBtn = nullptr;
    BackgroundView* m_boxLine = nullptr;
    MGHoverButton* m_btnLightning = nullptr;
    MGHoverButton* m_oneConverterBtn = nullptr;
    MGHoverButton* m_btnRecord = nullptr;
    BackgroundView* m_headerLineBox = nullptr;
    MGHoverButton* m_deleteItemBtn = nullptr;
    MGHoverButton* m_openItemPathBtn = nullptr;
    MGHoverButton* m_converterItemBtn = nullptr;
    MGHoverButton* m_transferItemBtn = nullptr;
    SearchField* m_searchField = nullptr;
    MGHoverButton* m_btnTimeSchedule = nullptr;
    BackgroundView* m_bodyBox = nullptr;
    BackgroundView* m_buttonBox = nullptr;
    QLabel* m_lblConverted = nullptr;
    QLabel* m_stateInfoLable = nullptr;
    std::shared_ptr<CMMenu> m_pasteListMenu;
    // The last accepted intake click; none before the first.
    std::optional<uint64_t> m_pasteUrlTime;
    bool m_askedFormatSelector = false;
    Clock m_clock;
    int m_finishedCount = 0;
};
