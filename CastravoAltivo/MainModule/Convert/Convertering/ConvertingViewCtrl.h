#pragma once

#include "BasicModule/FormatSelector/FormatSelectorDelegate.h"
#include "DataModule/Converter/Controller/MediaItemViewCtrDelegate.h"
#include "DataModule/Converter/View/ConverterTableView.h"
#include "DataModule/Converter/View/ConverterTableViewDelegate.h"
#include "MainModule/Convert/Convertering/ConvertingHandOffServices.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "Menvoy/CMMenu.h"
#include "Questrel/ThumbnailTarget.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class BackgroundView;
class CMMenuItem;
class FormatItem;
class ConvertingViewCtrlDelegate;
class IM_ConvertTask;
class IM_ConvertTaskDelegate;
class IM_ConvertTaskManager;
class IM_MediaItem;
class IMediaInformationWindow;
class MediaItemCell;
class MediaItemViewCtr;
class MediaLoaderCtr;
class MediaPlayerItem;
class MGHoverButton;
class QLabel;
class QPushButton;
class QWidget;

// Free space of the volume holding a path: its device (st_dev) and free megabytes (0 when the
// volume cannot be queried).
struct ConvertVolumeSpace {
    uint64_t device = 0;
    double freeMegabytes = 0;
};

// What the converting list takes from outside; each has a working default and tests replace them.
struct ConvertingListServices {
    using TaskFactory = std::function<std::shared_ptr<IM_ConvertTask>(
        std::shared_ptr<IM_MediaItem> item, const QString& outputFile, std::weak_ptr<IM_ConvertTaskDelegate> delegate)>;
    // The engine's task in a worker process (Velmora::createConvertTask).
    TaskFactory createConvertTask;
    // statvfs and stat of the path (of its nearest existing folder).
    std::function<ConvertVolumeSpace(const QString& path)> volumeSpace;
    // The process-wide power-save switch (MacOSXManager::enabledPowersave).
    std::function<void(bool enable)> enabledPowersave;
    // Whether the metadata editor may be offered (the remote download switch is off); YES by default.
    std::function<bool()> allowMetadata;
    // The end-of-batch sound.
    std::function<void()> playFinishedSound;
};

// The upper list of the Convert page: one row per media item waiting for, in or just out of its
// conversion. It owns the rows (std::shared_ptr, in display order), a view-based table in which
// only the rows on screen have their widget placed, the engine's task manager and the right-click
// menu. Rows convert one by one within the concurrency limit, one row at a time, or all merged into
// one file. No output ever replaces another row's output, an existing file or its source.
//
// GUI thread only, engine callbacks included. The delegate (the Convert page) is not owned.
class ConvertingViewCtrl : public QObject,
                           public MediaItemViewCtrDelegate,
                           public FormatSelectorDelegate,
                           public CMMenuDelegate,
                           public MediaLoaderCtrDelegate,
                           public ThumbnailTarget,
                           public ConverterTableViewDelegate,
                           public MediaPlayerListDelegate,
                           public MediaPlayerMediaItemListDelegate {
    Q_OBJECT
public:
    explicit ConvertingViewCtrl(QObject* parent = nullptr);
    ~ConvertingViewCtrl() override;

    QWidget* view() const { return m_view; }
    ConverterTableView* tableView() const { return m_tableView; }
    BackgroundView* emptyView() const { return m_emptyView; }
    QPushButton* converterTipButton() const { return m_btnConverterTip; }
    // Sizes the empty-list button to its label: at least 400 wide, its centre, top and height kept.
    void layoutConvertTipBtn();
    // The background slice as a three-part image over `size`, the foreground slice centred on it
    // (sheet "TBFuctions").
    static QImage combineImageWithBackground(const QString& background, const QString& foreground, QSize size);

    void setDelegate(ConvertingViewCtrlDelegate* delegate) { m_delegate = delegate; }
    ConvertingViewCtrlDelegate* delegate() const { return m_delegate; }
    void setServices(ConvertingListServices services);
    // The edit, play and tool windows; see ConvertingHandOffServices.
    void setHandOffServices(ConvertingHandOffServices services);
    // Not owned; the window that "Media Information" shows (else one is made on first use).
    void setMediaInformationWindow(IMediaInformationWindow* window) { m_infoWindow = window; }
    QString strLoadType() const { return m_strLoadType; }
    void setStrLoadType(const QString& type) { m_strLoadType = type; }
    int32_t medialistType() const { return m_medialistType; }
    void setMedialistType(int32_t type) { m_medialistType = type; }
    void theme();

    // ---- rows
    void addMediaFiles(const QList<std::shared_ptr<IM_MediaItem>>& items);
    void insertMediaFiles(const QList<std::shared_ptr<IM_MediaItem>>& items, int32_t index);
    // An index at or past the row count appends (so -1 does).
    void insertMediaFiles(const QList<std::shared_ptr<IM_MediaItem>>& items, uint64_t index, bool hasEdited);
    const QList<std::shared_ptr<MediaItemViewCtr>>& rows() const { return m_mediaNodeArray; }
    std::shared_ptr<MediaItemViewCtr> rowAt(int64_t index) const;
    int64_t indexOfRow(const MediaItemViewCtr* row) const;
    std::shared_ptr<MediaItemViewCtr> findMediaItemByView(const QWidget* view) const;
    QWidget* tableViewItemViewOfIndex(int64_t index) const;
    void refreshConvertingTableview();
    // Places the views of the rows on screen in their table cells; the others are hidden.
    void tableViewWillDisplayCells();
    QHash<QString, QString>& thumbnailDic() { return m_thumbnailDic; }
    void checkApplyDeinterlaceToAll(const QList<std::shared_ptr<IM_MediaItem>>& items);

    // ---- intake (loads through the media loader sheet, thumbnails of the rows)
    void initMediaLoader();
    // Add Files and Add Folder: the loader's open panel.
    void loaderFiles();
    // Dropped files and the paths other pages queued.
    void loaderDragFiles(const QStringList& paths);
    // Picks of the media browser.
    void loadMediaFromMediaAdderInfos(const QList<std::shared_ptr<MediaAdderInfo>>& infos);
    MediaLoaderCtr* mediaLoader() const { return m_mediaLoader.get(); }
    // The window the loader's sheet runs on; the application's main window when unset.
    void setLoaderWindow(QWidget* window) { m_loaderWindow = window; }
    void mediaLoaderDidStartLoad(MediaLoaderCtr* loader, const QStringList& files) override;
    void importFileDidEnd(MediaLoaderCtr* loader, const QVariantList& result, const QVariantList& cancelFiles) override;
    // Asks for the thumbnails of loaded disc titles.
    void addThumbnail(const QList<std::shared_ptr<IM_MediaItem>>& items);
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& file, int64_t time,
                                int64_t programID) override;
    // Whether a path being loaded gets no thumbnail request: disc images, disc files and folders.
    static bool hasNoLoadThumbnail(const QString& path);
    // The second of a disc title's thumbnail: 10 s in when it is longer, else 5 s, else its start.
    static int64_t discThumbnailTime(double begin, double length);
    // Whether `reportedPath` names a title file (VOB, VRO) that `itemPath` ends with.
    static bool containVobFilePath(const QString& reportedPath, const QString& itemPath);

    // ---- titles
    QString getUnUsedTitle(const QString& title) const;
    QString getUnUsedTitle(const QString& title, const MediaItemViewCtr* ignoring) const;
    bool existsOutputFileTitle(const QString& title, const MediaItemViewCtr* ignoring) const;
    // The title without its trailing "(digits)" group, when the "(" is not its first character.
    static QString baseOfNumberedTitle(const QString& title);

    // ---- default format
    int32_t getDefaultFormatID();
    void saveDefaultFormatID(int32_t formatID);
    QString getDefaultFormatExt();
    int32_t defaultFormatID() const { return m_defaultFormatID; }
    static QString defaultFormatIDKey();

    // ---- removal and selection
    void deleteTaskWithItem(const std::shared_ptr<MediaItemViewCtr>& row);
    void mediaItemDidDelete(MediaItemViewCtr* row);
    void updateSelectedRow(int32_t index);
    QList<int64_t> selectedRowIndexes() const;
    void selectRows(const QList<int64_t>& indexes);

    // ---- queries and broadcasts
    bool isHasTask() const;
    void checkAndSendTasksHaveFinished();
    bool isHaveDiscDVDItem() const;
    bool isSamePathAsSource() const;
    bool allowMetadata() const;
    void setMergerAll(bool merge);
    void setMediaListMergerAll(bool merge);
    bool isMergerAll() const { return m_blMegerVideo; }
    void setIsConvertingOrBurn(bool running);
    bool isConvertAllRuning() const { return m_isConvertAllRuning; }
    void setCanDrog(bool canDrag) { m_isCanDrog = canDrag; }
    bool isCanDrog() const { return m_isCanDrog; }
    void dataCollectConvertCount();
    int32_t convertCount() const { return m_nConvertCount; }

    // ---- row delegate
    void mediaItemStartConverter(MediaItemViewCtr* row) override;
    void mediaItemwillPause(MediaItemViewCtr* row) override;
    void mediaItemwillResume(MediaItemViewCtr* row) override;
    void mediaItemwillCancel(MediaItemViewCtr* row) override;
    void mediaItemWillDelete(MediaItemViewCtr* row) override;
    void mediaItemWillChangeFormat(MediaItemViewCtr* row) override;
    void mediaItemWillSearchMetaDataInfo(MediaItemViewCtr* row) override;
    void mediaItemWillResetWhenFinish(MediaItemViewCtr* row) override;
    bool mediaitemShouldChange(MediaItemViewCtr* row) override;
    bool mediaitemDidChange(MediaItemViewCtr* row, const QString& displayName) override;
    QString getUnUsedName(const QString& title) const { return getUnUsedTitle(title); }

    // ---- format choice
    void changeAllItemFormat();
    void showConverterFormat(int32_t formatID);
    void changeConverterFormatWithFormat(MediaItemViewCtr* row);
    void formatSelectorDidSelectItem(int32_t formatID) override;
    // OK after Modify: the format with the edited record, for the row or for every row.
    void formatSelectorDidSelectItemWithParam(int32_t formatID, const tagEncodeParamEx& param) override;
    void formatSelectorWillDismiss() override;
    // `edited`, when given, replaces the format's defaults in the rows (not in new rows).
    void setDefaultFormatID(int32_t formatID, const tagEncodeParamEx* edited = nullptr);
    void formatCustomDidDelete(const QVariantMap& userInfo);
    void changeAllRemoveFormat(int32_t oldFormatID, int32_t newFormatID);
    void setConverterFormat(MediaItemViewCtr& row, int32_t formatID);
    void changeItemCtrlEncParam(MediaItemViewCtr& row, int32_t formatID, bool useAutoMatchfourCC);
    void setAllMediaViewCtrForChangedEncParamUseAutoMatchfourCC(bool useAutoMatchfourCC,
                                                                const tagEncodeParamEx* edited = nullptr);
    bool isMediaItemLossless(IM_MediaItem& item, bool useAutoMatchfourCC);
    void setCompressionInfo(MediaItemViewCtr& row, const QVariantMap& dic);
    void changeItemCtrlEncParamUseIRMCropSize(MediaItemViewCtr& row);
    void collectFormatInfoByID(int32_t, bool, bool) {}
    MediaItemViewCtr* rowBeingEdited() const { return m_editingRow; }
    // The "ChooseFormat" usage label of a format after `prefix` ("All" or "Single").
    static QString chooseFormatLabel(const QString& prefix, int32_t formatID);

    // ---- output paths and pre-flight checks
    QString outputPathForSourceFile(const QString& sourcePath) const;
    // 0 missing, 1 not readable, 2 not writable, 3 readable and writable.
    static int getFoldStatus(const QString& folder);
    float getLocalDeviceSize(const QString& path) const;
    int64_t getEstimateSize() const;
    bool checkSelectedPath(const QString& folder);
    bool checkSelectedPathWithItem(MediaItemViewCtr& row);
    bool checkAllSelectedPathOkOrNot();
    bool checkSpaceRule();
    bool isSameAsSourcePathName(const IM_MediaItem& item) const;
    bool existsOutputFileTitle(const QString& title, const QList<std::shared_ptr<MediaItemViewCtr>>& rows,
                               const MediaItemViewCtr* row) const;
    void autoRenameMediaItemView(MediaItemViewCtr& row);
    void autoRenameAllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows);
    void addVRSuffix2MediaItemView(MediaItemViewCtr& row);
    void addVRSuffix2AllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows);
    void removeVRSuffix2AllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows);
    void restoreAutoRenamedDstTitle(MediaItemViewCtr& row);
    void dealWithSameASSourcePath();
    void makeOutputKeepsOriginalFileCreationDate(const IM_ConvertTask& task);

    // ---- queue run
    void startConverterAll();
    void cancelConverterAll();
    bool addConvertTaskWithItem(const std::shared_ptr<MediaItemViewCtr>& row, bool askRename);
    bool videosCommonConverting(QList<std::shared_ptr<MediaItemViewCtr>>& rows);
    bool deleteConvertTaskWithItem(MediaItemViewCtr& row);
    void clearConvertTaskManager();
    static bool currentFormatIsHttpMP4(int32_t formatID);
    void setOperationLimitforConverting(bool limit);
    void setMergeEnabledToDelegate(bool enabled);
    std::shared_ptr<MediaItemViewCtr> getMediaItemViewCtrlByTask(const IM_ConvertTask* task) const;
    void resetMediaItemViewListStatus();
    void mediaConvertAllEnd();
    IM_ConvertTaskManager* convertTaskManager() const { return m_convertTaskManager.get(); }
    // The concurrency limit: "ConvertTaskNumber" when 1 to 8, else 2; 1 with a disc row.
    static int32_t convertTaskLimit(const QVariant& setting, bool hasDiscItem);
    // The size class of a label by megabytes: "_0", "_0-10M", ... "_4G+".
    static QString sizeClassLabel(double megabytes);
    // "MKV-MP4_100-500M_10-30m": source kind, output extension, size and length classes.
    static QString convertFileFormatInfoLabel(const QString& sourceKind, const QString& outputExtension,
                                              double sizeMegabytes, double lengthSeconds);

    // Task manager callbacks.
    void mediaConvertMgrStartTask(IM_ConvertTask& task);
    void mediaConvertMgrEndTask(IM_ConvertTask& task);
    void mediaConvertMgrCanceledTask(IM_ConvertTask& task);
    void mediaConvertMgrEndAllTasks();

    // ---- merged run
    // The merged branch of Convert All.
    void startMergedRun();
    std::shared_ptr<IM_MediaItem> getParentItemFormMegerAllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows);
    bool autoRenameMegerItem(IM_MediaItem& item);
    void megerVideosConverting(const QList<std::shared_ptr<MediaItemViewCtr>>& rows,
                               const std::shared_ptr<IM_MediaItem>& mergedItem);
    void clearMergerConvertTask();
    std::shared_ptr<IM_ConvertTask> mergerTask() const { return m_mergerTask; }
    int32_t mergerIndex() const { return m_mergerIndex; }
    // Merged task callbacks.
    void mergedConvertStartTask(IM_ConvertTask& task);
    void mergedConvertProgressTask(IM_ConvertTask& task);
    void mergedConvertFinishOneFile(IM_ConvertTask& task);
    void mergedConvertEndTask(IM_ConvertTask& task);
    // The row status a merged task leaves its current row in, by the task's state.
    static int32_t mergedRowStatusForTaskState(int32_t state);

    // ---- row commands and the context menu
    void createRightClickMenu();
    void clearRightClickMenu();
    // Pops the menu up at `point` of the table's viewport; nothing on an empty list.
    void tableViewRightClick(const QPoint& point);
    QList<std::shared_ptr<CMMenuItem>> resetConvertRightClickMenu();
    QList<std::shared_ptr<CMMenuItem>> resetMergerRightClickMenu();
    bool validateCMMenuItem(CMMenuItem* item) override;
    CMMenu* clickedMenu() const { return m_clickedMenu.get(); }
    void convertSelectItem();
    void pauseSelectItems();
    void resumeSelectItems();
    void deleteSelectItems();
    void deleteAllItem();
    void infomaitonItem();
    void fixMetadataItem();
    void showSourceInFinderItem();
    void showOutputInFinderItem();
    void renameSelectItem();
    bool isSelectItemsCanConvert() const;
    bool isSelectItemsCanPause() const;
    bool isSelectItemsCanResume() const;
    bool isSelectItemsHasFinished() const;
    void mediaItemWillDelete(MediaItemViewCtr* row, bool askDelete);
    bool isDeleteByAskWhenRunning();
    // What the reveal commands show; replaceable for tests (CommonFunUI::showFileInFinder).
    void setRevealFile(std::function<void(const QString&)> reveal) { m_revealFile = std::move(reveal); }

    // ---- the table, drag and drop, hover buttons
    QWidget* tableViewItemViewOfIndex(ConverterTableView* table, int64_t index) override;
    void tableViewRightClick(ConverterTableView* table, const QPoint& point, int row) override;
    bool tableViewWriteRowsWithIndexes(ConverterTableView* table, const QList<int>& rows,
                                       QMimeData& pasteboard) override;
    Qt::DropAction tableViewValidateDrop(ConverterTableView* table, const QMimeData& pasteboard, const QObject* source,
                                         int row) override;
    bool tableViewAcceptDrop(ConverterTableView* table, const QMimeData& pasteboard, const QObject* source,
                             int row) override;
    // Dropped files and media-browser picks, 0.1 s after their drop.
    void renewReciveFiles(const QStringList& paths);
    // Moves the rows at `indexes` as one block into the gap `row`; false when nothing moves.
    bool moveRowsToRow(const QList<int>& indexes, int row);
    void mouseMoved(ConverterTableView* table, const QPoint& windowLocation) override;
    void mouseExited(ConverterTableView* table) override;
    // Shows the hover buttons on the row under a point of the list's window, or takes them away.
    void updateActionView(const QPoint& windowLocation);
    void showActionViewForItem(MediaItemViewCtr& row, int64_t index);
    void clickDeleteBtn();
    void playButtonClick();
    MGHoverButton* hoverPlayButton() const;
    MGHoverButton* hoverDeleteButton() const;
    int64_t playIndex() const { return m_playIndex; }

    // ---- edit, play and tool hand-offs
    void mediaItemwillEdit(MediaItemViewCtr* row, int type) override;
    // Splits a row into one row per kept section; `thumbnails` are the sections' pictures, by
    // position, or empty.
    void cutTrimsMediaItem(MediaItemViewCtr& row, const QList<QImage>& thumbnails);
    QList<std::shared_ptr<IM_MediaItem>> getEffectMediaItemArray() const;
    void restoreMediaItemEncResolution(MediaItemViewCtr& row);
    void mediaItemwillPlay(MediaItemViewCtr* row) override;
    void playSelectItem();
    std::shared_ptr<MediaPlayerItem> playItemAtIndex(int64_t index) const;
    // Whether an item's source file is there; a short ":" suffix naming a title is not part of the path.
    static bool isSourceFileExists(const IM_MediaItem& item);
    bool nextPlayItemEnabled() override;
    std::shared_ptr<MediaPlayerItem> nextPlayItem() override;
    std::shared_ptr<MediaPlayerItem> previousItem() override;
    std::shared_ptr<IM_MediaItem> nextMediaItem() override;
    std::shared_ptr<IM_MediaItem> prevMediaItem() override;
    void mediaItemWillCompress(MediaItemViewCtr* row) override;
    void mediaItemDidChangeSubtitle(MediaItemViewCtr* row) override;
    void mediaItemTrackDidChange(MediaItemViewCtr* row) override;

signals:
    // The format catalogue was still loading when the list was made and is now there: the
    // default format is checked against it.
    void defaultFormatKnown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EngineRelay;
    class TableModel;

    void buildView();
    std::shared_ptr<MediaItemViewCtr> sharedRow(const MediaItemViewCtr* row) const;
    std::shared_ptr<MediaItemViewCtr> selectedRow() const;
    QList<std::shared_ptr<MediaItemViewCtr>> selectedRows() const;
    QRect listWindowFrame() const;
    void showSheet(const QString& message);
    void sendCollect(const QString& action, const QString& label) const;
    void sendLoadEvents(const MediaItemViewCtr& row);
    void sendResultEvent(const IM_ConvertTask& task, const QString& result) const;
    void sendEditFeatureEvents(const IM_ConvertTask& task) const;
    void applyLimitRule();
    void offerTagTitle(MediaItemViewCtr& row);
    void postFixMetadata(MediaItemViewCtr& row);
    void endOneRowRun(MediaItemViewCtr* row);
    // A format given to one row of the list-wide paths (the list's default, a removed custom
    // format's replacement); `settleTracks` also settles the multi-track flag and the row's sizes;
    // `edited`, when given, is the record the rows get instead of the format's defaults.
    void applyListFormat(MediaItemViewCtr& row, const FormatItem& format, bool useAutoMatchfourCC, bool settleTracks,
                         const tagEncodeParamEx* edited = nullptr);
    // A pick, or OK after Modify with the edited record.
    void chooseFormat(int32_t formatID, const tagEncodeParamEx* edited);
    // The list as a task's delegate (the merged task reports to the list itself).
    std::shared_ptr<IM_ConvertTaskDelegate> taskDelegate() const;
    std::shared_ptr<CMMenuItem> menuItem(const QString& title, void (ConvertingViewCtrl::*action)());

    void buildActionButtons();
    void themeActionButtons();
    // Takes the hover buttons back from the row views that hold them (all when `from` is null).
    void removeActionButtons(const QWidget* from = nullptr);
    // Moves the played row by `step` (wrapping); -1 on an empty list.
    int64_t stepPlayIndex(int step);
    std::shared_ptr<MediaPlayerItem> playItemOfRow(int64_t index) const;
    void requestThumbnail(const IM_MediaItem& item, int64_t seconds);
    void reapplyRowFormat(MediaItemViewCtr& row);

    QPointer<QWidget> m_view;
    ConverterTableView* m_tableView = nullptr;
    TableModel* m_model = nullptr;
    MediaItemCell* m_cell = nullptr;
    BackgroundView* m_emptyView = nullptr;
    QLabel* m_lblConverterTip = nullptr;
    QLabel* m_lblConverterTip2 = nullptr;
    QPushButton* m_btnConverterTip = nullptr;
    QLabel* m_imgvConverterIcon = nullptr;
    QList<QPointer<QWidget>> m_placedViews; // the row views now placed over their cells
    bool m_holdPlacing = false;             // while rows are added: placed once at the end

    ConvertingViewCtrlDelegate* m_delegate = nullptr;
    IMediaInformationWindow* m_infoWindow = nullptr;
    std::unique_ptr<IMediaInformationWindow> m_ownInfoWindow;
    ConvertingListServices m_services;
    ConvertingHandOffServices m_handOffs;
    // The hover buttons lent to the row under the pointer; owned by the list's view.
    QPointer<MGHoverButton> m_playButton;
    QPointer<MGHoverButton> m_deleteBtn;
    std::function<void(const QString&)> m_revealFile;

    QList<std::shared_ptr<MediaItemViewCtr>> m_mediaNodeArray;
    QHash<QString, QString> m_thumbnailDic;
    int32_t m_defaultFormatID = 47;
    bool m_blMegerVideo = false;
    bool m_isConvertAllRuning = false;
    bool m_isClickConvertAll = false;
    bool m_isCanDrog = true;
    int64_t m_playIndex = -1;
    QString m_strLoadType;
    int32_t m_medialistType = 0;
    int32_t m_nConvertCount = 0;

    std::unique_ptr<MediaLoaderCtr> m_mediaLoader;
    QPointer<QWidget> m_loaderWindow;

    std::shared_ptr<EngineRelay> m_engineRelay;
    std::shared_ptr<IM_ConvertTaskManager> m_convertTaskManager;
    std::shared_ptr<IM_ConvertTask> m_mergerTask;
    int32_t m_mergerIndex = -1;
    MediaItemViewCtr* m_editingRow = nullptr; // the row the open format selector changes; not owned

    std::unique_ptr<CMMenu> m_clickedMenu;
    std::shared_ptr<CMMenuItem> m_plyMenuItem, m_cvtMenuItem, m_pusMenuItem, m_rsmMenuItem, m_delMenuItem,
        m_dAlMenuItem, m_infMenuItem, m_fixMetaMenuItem, m_openSourceMenuItem, m_openOutputMenuItem;
};
