#pragma once

#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrlDelegate.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "MainModule/AppEntry/IConvertPage.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrlDelegate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class CMMenu;
class CMMenuItem;
class ConverteredViewCtrl;
class ConvertingViewCtrl;
class IM_MediaItem;
class ITurboAminWindowCtrl;
class MGHoverButton;
class MGPopupButton;
class MGPullDownButton;
class MediaAdderInfo;
class Notification;
class QLabel;
class QWidget;
class SearchField;

// What the Convert page takes from outside; each has a working default and tests replace them.
struct ConvertPageServices {
    // The turbo explanation window; without one the mode turns on without asking.
    std::function<std::unique_ptr<ITurboAminWindowCtrl>()> createTurboWindow;
    // A folder chooser as a sheet on `window`, opened in `startFolder`; `done` gets the chosen
    // folders, none on Cancel.
    std::function<void(QWidget* window, const QString& startFolder,
                       std::function<void(const QStringList& folders)> done)>
        chooseFolder;
    // Shows a folder in the file manager (CommonFunUI::showFileInFinder).
    std::function<void(const QString& folder)> revealFolder;
};

// The Convert page: the list of items to convert and the list of converted files under two tabs,
// with the page-wide controls (Add Files, the format for all, Convert All and Cancel All, the merge
// and high-speed switches, the after-tasks buttons and the output folder). It is the converting
// list's delegate and the way other pages hand media over. GUI thread only.
class ConvertViewCtrl : public QObject,
                        public IConvertPage,
                        public ConvertingViewCtrlDelegate,
                        public TimeSchedulerViewCtrlDelegate {
    Q_OBJECT
public:
    explicit ConvertViewCtrl(QObject* parent = nullptr);
    ~ConvertViewCtrl() override;

    void setServices(ConvertPageServices services);

    // ---- IConvertPage
    QWidget* view() override;
    void startShowView() override;
    bool isHasTask() const override;
    void dataCollectConvertCount() override;
    // Paths from other pages; loaded together at the next startShowView.
    void addFilesFromOtherModel(const QStringList& paths) override;
    void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos) override;
    void addMediaItemFormDevice(const QList<std::shared_ptr<IM_MediaItem>>& items) override;
    const QStringList& waitLoadFileArray() const { return m_waitLoadFileArray; }

    ConvertingViewCtrl* convertingViewCtrl() const { return m_convertingViewCtrl.get(); }
    ConverteredViewCtrl* converteredViewCtrl() const { return m_converteredViewCtrl.get(); }

    // ---- ConvertingViewCtrlDelegate
    void convertingViewChangeConvertState(ConvertingViewCtrl* list, bool converting) override;
    void convertingViewChangeMergeEnabled(ConvertingViewCtrl* list, bool enabled) override;
    void convertingViewConverterFinish(ConvertingViewCtrl* list, const std::shared_ptr<IM_ConvertTask>& task) override;
    void convertingViewConvertSameAsSource(ConvertingViewCtrl* list) override;

    // ---- the after-tasks chooser
    void timeSchedulerValueDidChange(TimeSchedulerViewCtrl* ctrl) override;

    // ---- tabs
    void switchDispalyContent(MGHoverButton* tab);
    bool isShowingConverting() const;
    bool isShowingConverted() const;

    // ---- actions of the controls
    void clickLoadFileButton();
    void loaderFiles();
    void loaderFolder();
    void loaderMobileDevice();
    void loaderCameDevice();
    void seleteConverterFormat();
    void clickConverterAll();
    void clickCancelAll();
    void clickMergerAll();
    void clickHighSpeedMode();
    void clickTimerScheduler();
    void sameAsSourceFolderSelect();
    void saveConvertPathSelect();
    void otherConvertPathSelect();
    void clickOutput();
    void setSaveConvertPathPopUpButton();
    void updateDefaultSaveConvertPath();
    void setSpeedUPButton();
    void theme();
    // "convertedPath" when set, else the default output folder.
    static QString outputFolder();

    // ---- the controls
    MGHoverButton* converteringBtn() const { return m_converteringBtn; }
    MGHoverButton* converteredBtn() const { return m_converteredBtn; }
    MGPopupButton* loadFileBtn() const { return m_loadFileBtn; }
    CMMenu* loadFileMenu() const { return m_loadFileMenu.get(); }
    MGPullDownButton* seleteFormatBtn() const { return m_seleteFormatBtn; }
    MGHoverButton* converterAllBtn() const { return m_converterAllBtn; }
    MGHoverButton* cancelAllBtn() const { return m_cancelAllBtn; }
    MGHoverButton* isMergerBtn() const { return m_isMergerBtn; }
    MGHoverButton* btnLightning() const { return m_btnLightning; }
    MGHoverButton* btnOpenHighSpeedMode() const { return m_btnOpenHighSpeedMode; }
    MGHoverButton* btnTimeSchedule() const { return m_btnTimeSchedule; }
    MGHoverButton* btnCtdTimeSchedule() const { return m_btnCtdTimeSchedule; }
    MGPullDownButton* saveConvertPathBtn() const { return m_saveConvertPathBtn; }
    MGHoverButton* openOutputBtn() const { return m_openOutputBtn; }
    QLabel* stateInfoLable() const { return m_stateInfoLable; }
    SearchField* searchField() const { return m_searchField; }
    QWidget* bodyBox() const { return m_bodyBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void awakeFromNib();
    void layoutView();
    void showConvertingTab();
    void setConverterChangedImage(bool convertingShown);
    void styleMergeSwitch();
    std::shared_ptr<CMMenuItem> pathMenuItem(const QString& title, int64_t tag, void (ConvertViewCtrl::*action)());
    QWidget* bodyContent() const;
    QRect windowFrame() const;

    ConvertPageServices m_services;
    std::unique_ptr<ConvertingViewCtrl> m_convertingViewCtrl;
    std::unique_ptr<ConverteredViewCtrl> m_converteredViewCtrl;
    QStringList m_waitLoadFileArray;
    std::unique_ptr<CMMenu> m_loadFileMenu;

    QPointer<QWidget> m_view;
    MGHoverButton* m_converteringBtn = nullptr;
    MGHoverButton* m_converteredBtn = nullptr;
    BackgroundView* m_headerLineBox = nullptr;
    BackgroundView* m_converterActionBox = nullptr;
    BackgroundView* m_converteringActionBox = nullptr;
    BackgroundView* m_convertededActionBox = nullptr;
    BackgroundView* m_bodyBox = nullptr;
    BackgroundView* m_buttomBox = nullptr;
    BackgroundView* m_convertedBox = nullptr;
    BackgroundView* m_lineBox = nullptr;
    BackgroundView* m_line2Box = nullptr;
    MGPopupButton* m_loadFileBtn = nullptr;
    QLabel* m_seleteFormatLable = nullptr;
    MGPullDownButton* m_seleteFormatBtn = nullptr;
    MGHoverButton* m_converterAllBtn = nullptr;
    MGHoverButton* m_cancelAllBtn = nullptr;
    QLabel* m_mergerLable = nullptr;
    MGHoverButton* m_isMergerBtn = nullptr;
    QLabel* m_highSpeedLable = nullptr;
    MGHoverButton* m_btnLightning = nullptr;
    MGHoverButton* m_btnOpenHighSpeedMode = nullptr;
    MGHoverButton* m_btnTimeSchedule = nullptr;
    MGHoverButton* m_btnCtdTimeSchedule = nullptr;
    QLabel* m_outputTextField = nullptr;
    MGPullDownButton* m_saveConvertPathBtn = nullptr;
    MGHoverButton* m_openOutputBtn = nullptr;
    QLabel* m_stateInfoLable = nullptr;
    SearchField* m_searchField = nullptr;
};
