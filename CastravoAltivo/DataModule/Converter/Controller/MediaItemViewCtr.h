#pragma once

#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/View/HMEditTitleDelegate.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class BackGroundFrameView;
class CMMenu;
class CMMenuItem;
class CustomHighLightTableView;
class CustomPopUpButton;
class CustomerProgressView;
class HMEditTitle;
class IM_ConvertTask;
class IM_MediaItem;
class LoadSubtitleManager;
class LoadSubtitleManagerDelegate;
class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;
class MediaItemViewCtrDelegate;
class QAbstractButton;
class QFrame;
class QLabel;
class QStandardItemModel;
class QStackedWidget;
class QWidget;
class TipsViewCtrl;
struct tagEncodeParamEx;

// One row of the conversion list: shows an item, what it becomes and how its conversion goes,
// and turns clicks into requests to the list. It owns its row widget (`view()`), built in code.
//
// A row made with ViewLoading::OnFirstUse builds its widget, and runs the steps its owner queued
// with whenViewLoads, the first time anything is asked of it but its title, status, task,
// delegate, burn and edited flags or source facts; from then on it is the row it would have been
// had it been built at once. A long list so builds only the rows it shows.
//
// Ownership: the list holds rows by std::shared_ptr; the row's engine task holds it weakly as a
// delegate. The delegate (the list) and the task are not owned. Everything runs on the GUI thread,
// the engine's callbacks included.
class MediaItemViewCtr : public QObject, public IM_ConvertTaskDelegate, public HMEditTitleShouldBeginEdit {
    Q_OBJECT
public:
    enum class ViewLoading { AtOnce, OnFirstUse };

    explicit MediaItemViewCtr(std::shared_ptr<IM_MediaItem> item, QObject* parent = nullptr);
    MediaItemViewCtr(std::shared_ptr<IM_MediaItem> item, ViewLoading loading, QObject* parent = nullptr);
    ~MediaItemViewCtr() override;

    QWidget* view() const;
    bool isViewLoaded() const { return m_viewLoaded; }
    // The widget when it is built, else null; never builds it.
    QWidget* viewIfLoaded() const;
    void loadViewIfNeeded();
    // Runs `step` once the view is built: at once when it is, else right after it is built, in
    // the order asked for.
    void whenViewLoads(std::function<void(MediaItemViewCtr&)> step);
    // The item without building the row, for its source's facts only (path, type, program, trims,
    // file information); what the row's set-up decides (format, tracks, picture) is read through
    // mediaItem().
    const std::shared_ptr<IM_MediaItem>& sourceItem() const { return m_mediaItem; }

    // ---- item
    std::shared_ptr<IM_MediaItem> mediaItem() const { return loaded().m_mediaItem; }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item);
    void updateMediaItem();
    void updateWithMediaItem(const std::shared_ptr<IM_MediaItem>& item);

    void setDelegate(MediaItemViewCtrDelegate* delegate) { m_delegate = delegate; }
    MediaItemViewCtrDelegate* delegate() const { return m_delegate; }

    // ---- status
    int32_t converterStatus() const { return m_converterStatus; }
    void setConverterStatus(int32_t status);
    bool isFinished() const { return ConverterStatusRules::isFinished(m_converterStatus); }
    bool isRunning() const { return ConverterStatusRules::isRunning(m_converterStatus); }
    bool isPaused() const { return ConverterStatusRules::isPaused(m_converterStatus); }
    bool isWaiting() const { return ConverterStatusRules::isWaiting(m_converterStatus); }
    bool isCanShowActionBtn() const { return ConverterStatusRules::isCanShowActionBtn(m_converterStatus); }
    void setViewStatusFromConvertTask(const IM_ConvertTask& task);
    // A successful row whose source's data ended at `dataEnd` seconds (negative: read whole)
    // says so in its status tool tip.
    void noteSourceDataEnd(double dataEnd);

    // ---- engine task (not owned)
    std::shared_ptr<IM_ConvertTask> converterItem() const { return m_converterItem.lock(); }
    void setConverterItem(const std::shared_ptr<IM_ConvertTask>& task) { m_converterItem = task; }
    void mediaConvertStartTask(IM_ConvertTask& task) override;
    void mediaConvertProgressTask(IM_ConvertTask& task) override;
    void mediaConvertWillExportChapters(IM_ConvertTask& task) override;
    void mediaConvertWillExportToiTunes(IM_ConvertTask& task) override;
    void mediaConvertEndTask(IM_ConvertTask& task) override;

    // ---- progress
    void updateConvertProgress(int32_t percent, uint64_t secondsLeft);
    static QString getConvertingRemainedTime(uint64_t seconds);

    // ---- commands from the list
    void setMergerAll(bool merge);
    bool isMerge() const { return loaded().m_isMerge; }
    // 0 first, 1 middle, 2 last, 3 only row of a merge chain.
    void setMediaItemType(int32_t type);
    void setIsConvertOrBurn(bool running);
    void setWillDelete();
    bool isWillDelete() const { return loaded().m_isWillDelete; }
    void setIsSelected(bool selected);
    bool isSelected() const { return loaded().m_isSelected; }
    void addPlayBtn(QAbstractButton* button);
    void addDeleteBtn(QAbstractButton* button);
    void setEncodeParam(const tagEncodeParamEx* param);
    void setHasEdited() { m_hasEdited = true; }
    bool hasEdited() const { return m_hasEdited; }
    void setAllowMetadata(bool allow);
    void setIsSmartCovert(bool smart);
    bool isSmartCovert() const { return loaded().m_isSmartConvert; }
    void setSmartConvertHidden(bool hidden);
    void setSeleteFormatTitle(const QString& /*title*/) {}
    void setIsBurn(bool burn) { m_isBurn = burn; }
    bool isBurn() const { return m_isBurn; }
    QVariantMap compressParam() const { return loaded().m_compressParam; }
    void setCompressParam(const QVariantMap& param)
    {
        loadViewIfNeeded();
        m_compressParam = param;
    }
    QString unAutoRenamedDstTitle() const { return loaded().m_unAutoRenamedDstTitle; }
    void setUnAutoRenamedDstTitle(const QString& title)
    {
        loadViewIfNeeded();
        m_unAutoRenamedDstTitle = title;
    }
    int32_t encWidth() const { return loaded().m_encWidth; }
    void setEncWidth(int32_t width)
    {
        loadViewIfNeeded();
        m_encWidth = width;
    }
    int32_t encHeight() const { return loaded().m_encHeight; }
    void setEncHeight(int32_t height)
    {
        loadViewIfNeeded();
        m_encHeight = height;
    }

    // ---- information and title
    QString thunmbnailPath() const { return loaded().m_thumbnailPath; }
    void setThunmbnailPath(const QString& path);
    QString displayName() const;
    void setDisplayName(const QString& name);
    void renameDisplayName();
    bool hmEditTitleShouldBeginEdit(HMEditTitle* field) override;
    void controlTextDidEndEditing();

    // ---- VR mode
    int32_t videoMode() const;
    void updateVideoMode(int32_t mode);
    void clickVRVideoModeSetting(CMMenuItem* item);
    void menuWillOpen();
    static QVariantMap getVideoModeDic();

    // ---- choosers
    void setAudioTrackList();
    void initSubtitleStreams();
    bool isInitSubtitle() const { return loaded().m_isInitSubtitle; }
    bool isExportSubtitle() const;
    void clickAudioTrackBtn();
    void selectAudioTrack(MGCheckButton* box);
    void clickChangeAudio(int track);
    void clickSubtitleTrackBtn();
    void selectNoSubtitle();
    void selectKeepAllSubtitle();
    void addExternalSubtitle();
    void tableViewSelectionDidChange(int row);
    void refreshTableView(int row);
    // Probe results for external subtitle files (fast-load type 1): the files it read join the
    // item's subtitles; those it could not read (`failedPaths`) or that hold none are taken off its list.
    void mediaLoaderDidEndLoad(const QList<std::shared_ptr<IM_MediaItem>>& loadedItems,
                               const QStringList& failedPaths = {});
    void loadSubTitleDidChange();
    // A subtitle file the user chose was not added: says so, with `reason`, in a warning box.
    void loadSubTitleDidFail(const QString& path, const QString& reason);
    void windowDidResignKey(QWidget* window);

    // ---- user actions
    void clickPauseOrResume();
    void clickCancelBtn();
    void clickDeleteBtn();
    void playButtonClick();
    void clickTrimBtn();
    void clickCropBtn();
    void clickEffectBtn();
    void clickEditSubtitle();
    void clickSeleteFormat();
    void clickMetaDataInfo();
    void clickVideoCompress();

    // Controls, for the list and for tests.
    MGHoverButton* convertButton() const { return loaded().m_convertButton; }
    MGHoverButton* cancelButton() const { return loaded().m_cancelButton; }
    QLabel* statusLabel() const { return loaded().m_lblStatus; }
    QLabel* statusImage() const { return loaded().m_statusImage; }
    QLabel* progressLabel() const { return loaded().m_lblProgress; }
    CustomerProgressView* progressBar() const { return loaded().m_progressBar; }
    QStackedWidget* displayBox() const { return loaded().m_displayBox; }
    QWidget* progressView() const { return loaded().m_progressView; }
    QWidget* subTitleView() const { return loaded().m_subTitleView; }
    HMEditTitle* titleField() const { return loaded().m_lblDisplayName; }
    QLabel* thumbnailView() const { return loaded().m_thumbnail; }
    QLabel* lockUpImgView() const { return loaded().m_lockUp; }
    QLabel* lockBelowImgView() const { return loaded().m_lockBelow; }
    QLabel* arrowImgView() const { return loaded().m_arrow; }
    QLabel* smartConvertImgView() const { return loaded().m_smartMark; }
    QLabel* label(const QString& name) const;
    MGHoverButton* button(const QString& name) const;
    CustomPopUpButton* vrModePopUp() const { return loaded().m_vrModePop; }
    MGPullDownButton* audioPullDown() const { return loaded().m_audioPullDown; }
    MGPullDownButton* subtitlePullDown() const { return loaded().m_subtitlePullDown; }
    QWidget* audioTrackWindow() const { return loaded().m_audioWindow; }
    QWidget* subtitleWindow() const { return loaded().m_subtitleWindow; }
    MGCheckButton* allAudioTrackBox() const { return loaded().m_ckbtnAllAudioTrack; }
    QList<MGCheckButton*> audioTrackBoxes() const { return loaded().m_ckbtnAudioTracks; }
    MGCheckButton* noSubtitleBox() const { return loaded().m_ckbtnNoSubtitle; }
    MGCheckButton* keepAllSubtitleBox() const { return loaded().m_ckbtnKeepAllSubtitle; }
    MGCheckButton* exportSubtitleBox() const { return loaded().m_ckbtnExportSubtitle; }
    CustomHighLightTableView* subtitleList() const { return loaded().m_tvSubtitleList; }
    LoadSubtitleManager* subtitleLoadManager() const { return loaded().m_subtitleLoadMgr.get(); }
    // The subtitle list rows as shown: text and tick.
    QStringList subtitleListTexts() const;
    int subtitleListTickedRow() const;

    // Where external subtitle files are probed; replaceable for tests. It returns the probed
    // items of the files (fast-load type 1).
    using SubtitleProber = std::function<QList<std::shared_ptr<IM_MediaItem>>(const QStringList& paths)>;
    static void setSubtitleProber(SubtitleProber prober);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Loads the view first; for the const accessors.
    const MediaItemViewCtr& loaded() const;
    void buildView();
    void setUpControls();
    // Places the controls for the row's width: the left part keeps its place, the right-hand
    // controls follow the right edge.
    void layoutRow();
    void buildChoosers();
    void applyFinishedLook();
    void applyRunningLook();
    void updateMergeMarks();
    void updateSubtitleChooserFromItem();
    void reloadSubtitleList();
    void openChooserWindow(QWidget* window, QWidget* pullDown);
    void probeExternalSubtitles(const QStringList& paths);
    bool keepAllAvailable() const;
    void showTip(QWidget* sender, const QString& text);
    void askResetWhenFinish();
    void tellTrackDidChange();

    // Owned; a host that deletes it first (a table it was lent to) leaves the row without a view.
    QPointer<QWidget> m_view;
    bool m_viewLoaded = false;
    QList<std::function<void(MediaItemViewCtr&)>> m_whenViewLoads;
    MediaItemViewCtrDelegate* m_delegate = nullptr;
    int32_t m_converterStatus = ConverterStatusReady;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    std::weak_ptr<IM_ConvertTask> m_converterItem;
    bool m_isSmartConvert = false;
    QString m_thumbnailPath;
    bool m_isSelected = false;
    bool m_isMerge = false;
    bool m_isWillDelete = false;
    int32_t m_mediaItemType = 3;
    bool m_hasEdited = false;
    bool m_isInitSubtitle = false;
    bool m_subtitleAutoLoad = false;
    bool m_isBurn = false;
    QVariantMap m_compressParam;
    QString m_unAutoRenamedDstTitle;
    int32_t m_encWidth = 0;
    int32_t m_encHeight = 0;
    std::unique_ptr<LoadSubtitleManager> m_subtitleLoadMgr;
    std::unique_ptr<TipsViewCtrl> m_tipViewCtrl;
    std::unique_ptr<LoadSubtitleManagerDelegate> m_subtitleListener;

    // Controls; all owned by m_view.
    MGHoverButton* m_convertButton = nullptr;
    MGHoverButton* m_cancelButton = nullptr;
    QLabel* m_statusImage = nullptr;
    QLabel* m_lblStatus = nullptr;
    QStackedWidget* m_displayBox = nullptr;
    QWidget* m_progressView = nullptr;
    QWidget* m_subTitleView = nullptr;
    CustomerProgressView* m_progressBar = nullptr;
    QLabel* m_lblProgress = nullptr;
    MGHoverButton* m_playButton = nullptr;
    MGHoverButton* m_deleteButton = nullptr;
    QLabel* m_lockUp = nullptr;
    QLabel* m_lockBelow = nullptr;
    QLabel* m_smartMark = nullptr;
    QLabel* m_arrow = nullptr;
    QLabel* m_thumbnail = nullptr;
    QLabel* m_editFlag = nullptr;
    HMEditTitle* m_lblDisplayName = nullptr;
    BackGroundFrameView* m_paramView = nullptr;
    QFrame* m_originalBox = nullptr;
    QFrame* m_targetBox = nullptr;
    QFrame* m_blackBox = nullptr;
    MGHoverButton* m_btnTrim = nullptr;
    MGHoverButton* m_btnCrop = nullptr;
    MGHoverButton* m_btnEffect = nullptr;
    MGHoverButton* m_btnChangFormat = nullptr;
    MGHoverButton* m_btnMetaData = nullptr;
    MGHoverButton* m_btnVideoCompress = nullptr;
    CustomPopUpButton* m_vrModePop = nullptr;
    MGPullDownButton* m_audioPullDown = nullptr;
    MGPullDownButton* m_subtitlePullDown = nullptr;
    QWidget* m_audioWindow = nullptr;
    QFrame* m_audioTrackLine = nullptr;
    MGCheckButton* m_ckbtnAllAudioTrack = nullptr;
    QList<MGCheckButton*> m_ckbtnAudioTracks;
    QWidget* m_subtitleWindow = nullptr;
    MGCheckButton* m_ckbtnNoSubtitle = nullptr;
    MGCheckButton* m_ckbtnKeepAllSubtitle = nullptr;
    MGCheckButton* m_ckbtnExportSubtitle = nullptr;
    MGHoverButton* m_btnAddSubtitle = nullptr;
    MGHoverButton* m_btnEditSubtitle = nullptr;
    MGHoverButton* m_btnKeepSubtitleTips = nullptr;
    MGHoverButton* m_btnEmberTips = nullptr;
    CustomHighLightTableView* m_tvSubtitleList = nullptr;
    QStandardItemModel* m_subtitleModel = nullptr;
    bool m_hasVRMenu = true;
};
