#pragma once

#include "DataModule/Download/Controller/DownloadedItemViewCtrlDelegate.h"
#include "DataModule/Download/Controller/ThumbnailServerWraper.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/View/DownloadTableViewDataSource.h"
#include "DataModule/Download/View/DownloadTableViewMouseListener.h"
#include "DataModule/Download/View/SuggestionWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/MTArrowPopView.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrlDelegate.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/Download/Downloaded/MediaListFiles.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "Menvoy/CMMenu.h"
#include "Questrel/ThumbnailTarget.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DownloadTableView;
class DownloadedActionViewCtrl;
class DownloadedItem;
class DownloadedItemViewCtrl;
class IM_ConvertTask;
class IM_ConvertTaskManager;
class IM_MediaItem;
class IntroduceViewCtrl;
class MediaLoaderCtr;
class QVMediaDownloadTask;
class SearchField;
class QWidget;
struct QVLoadingInfo;

// What a finished engine task gives its record; unset values leave the record's fields unset.
struct DownloadedTaskValues {
    QString filePath;
    QString pageURL;
    QString subtitlePath;
    QString webIconPath;
    int32_t expectMediaQuality = 0;
    QString thumbnailPath;
    QString playlistName;
    QString playlistUId;
    int32_t indexInPlaylist = 0;
};

// What the finished list takes from outside; each has a working default and tests replace them.
struct DownloadedListServices {
    // The page hands in the shared player window; without a player a play request is only logged.
    MediaListFiles::Play play;
    // Selects a file (or folder) in the file manager (CommonFunUI::showFileInFinder).
    std::function<void(const QString& path)> revealFile;
    // Opens a web page (CommonFunUI::openURL).
    std::function<bool(const QUrl& url)> openURL;
    // The missing-file question: 1 Locate, 2 Remove, 3 Cancel.
    std::function<int(const QString& fileName, const QRect& parentRect)> askMissingFile;
    // The delete confirmation with its file check box: 0 cancel, 1 from the list, 2 the files too,
    // and whether "Don't show again" was ticked.
    std::function<int(const QRect& parentRect, bool* doNotRemind)> confirmDelete;
    // "Clear Invalid Files": 2 for Collate.
    std::function<int(const QRect& parentRect)> askCollate;
    // A modal warning with one OK button.
    std::function<void(const QString& message, const QString& title, const QRect& parentRect)> warning;
    // The refusal sound of a key that does nothing here.
    std::function<void()> beep;
    // Loads a recorded file through the media loader sheet over the main window.
    std::function<void(MediaLoaderCtr& sheet, const QString& path)> runLoaderSheet;
};

// The list under the download page's "Finished" tab: every finished download, kept in "Library.db"
// across launches, newest first by default. A finished engine task's file is probed through the
// shared loader's queue, one at a time, stored and put on top; members of a downloaded playlist sit
// under one collapsible header row. The list sorts and filters its rows, carries the menu and row
// commands (play, rename, delete, reveal, hand-offs to the Convert and Transfer pages), converts a
// finished download at once in one-click mode with its own queue (one task at a time) and fetches
// thumbnails that went missing.
//
// GUI thread only; the loader, the thumbnail service and the conversion queue answer there. The
// page (delegate), the search field and the services' targets are not owned. Row widgets are made
// when a row is first shown.
class DownloadedViewCtrl : public QObject,
                           public DownloadedItemViewCtrlDelegate,
                           public DownloadTableViewDataSource,
                           public DownloadTableViewMouseListener,
                           public CMMenuDelegate,
                           public ThumbnailTarget,
                           public MediaPlayerListDelegate,
                           public MTArrowPopViewDelegate,
                           public MediaLoaderCtrDelegate,
                           public ThumbnailServerWraperDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 81;
    static constexpr int kPlaylistRowHeight = 117;
    // The engine's "no quality chosen".
    static constexpr int32_t kNoExpectedQuality = 4096000;
    static constexpr int kThumbnailDelayMs = 10000;

    explicit DownloadedViewCtrl(QObject* parent = nullptr);
    ~DownloadedViewCtrl() override;

    QWidget* view() const;
    DownloadTableView* tableView() const;
    DownloadedViewCtrlDelegate* delegate() const { return m_delegate; }
    void setDelegate(DownloadedViewCtrlDelegate* delegate) { m_delegate = delegate; }
    void setServices(DownloadedListServices services);
    void theme();

    // ---- records (DownloadedViewCtrl.cpp)
    // A finished engine task: probed when its file exists, else stored and shown at once.
    void addNodeByMediaDownloadTask(const std::shared_ptr<QVMediaDownloadTask>& task);
    static DownloadedTaskValues taskValues(const QVMediaDownloadTask& task);
    static std::shared_ptr<DownloadedItem> createDownloadItemWithTask(const DownloadedTaskValues& values);
    // The finished download's record, as addNodeByMediaDownloadTask goes on with it.
    void addFinishedDownload(const std::shared_ptr<DownloadedItem>& record);
    std::shared_ptr<DownloadNode> addDownloadNodeWithItem(const std::shared_ptr<DownloadedItem>& item,
                                                          bool isAddFront = false);
    void loadNextDownloadFile();
    void mediaLoaderDidEndLoad(const QVLoadingInfo& info);
    void refreshDownloadedTableView();
    void changeVideoInfomationPicture();
    // Writes the node's record: inserted when an earlier insert failed, else updated.
    bool downloadedItemNeedUpdate(const std::shared_ptr<DownloadNode>& node);

    uint64_t displayItemCount() const { return m_displayCount; }
    const DownloadNode::NodeList& displayNodeArr() const { return m_displayNodeArr; }
    const DownloadNode::NodeList& downloadedNodeArr() const { return m_downloadedNodeArr; }
    const DownloadNode::NodeList& playlistNodeArray() const { return m_playlistNodeArray; }
    const QList<std::shared_ptr<DownloadedItem>>& probeQueue() const { return m_downloadedItemArr; }
    bool isProbing() const { return m_isNetWorkLoader; }
    IntroduceViewCtrl* introduceViewCtrl() const { return m_introduceViewCtrl; }

    // Lookups.
    std::shared_ptr<DownloadNode> findDownloadedNode(int32_t downloadID) const;
    std::shared_ptr<DownloadNode> findDownloadedNodebyVideoPath(const QString& path) const;
    std::shared_ptr<DownloadNode> findDownloadedNodebyView(const QWidget* view) const;
    std::shared_ptr<DownloadedItem> findDownloadedItem(int32_t downloadID) const;
    std::shared_ptr<DownloadedItem> findDownloadedItembyVideoPath(const QString& path) const;
    int64_t findDownloadedItemIndex(int32_t downloadID) const;
    // The file of the first item with this page URL when that file exists; null otherwise.
    QString isUrlDownloaded(const QString& pageURL) const;
    bool seleteDownloadItemByUrl(const QString& pageURL);
    uint64_t getPlaylistCountByID(const QString& playlistID) const;
    // The row of a node, made on first use.
    DownloadedItemViewCtrl* rowFor(const std::shared_ptr<DownloadNode>& node);
    DownloadNode::NodeList selectedNodes() const;

    // ---- table
    int numberOfRowsInTableView(DownloadTableView* table) override;
    QWidget* tableViewViewForRow(DownloadTableView* table, int row) override;
    int tableViewHeightOfRow(DownloadTableView* table, int row) override;
    void tableViewMouseMoved(DownloadTableView* table, const QPointF& position) override;
    void tableViewMouseExited(DownloadTableView* table) override;

    // ---- one-click conversion (DownloadedViewCtrl+OneClick.cpp)
    IM_ConvertTaskManager* converterTaskManager() const { return m_converterTaskManager.get(); }
    static bool isDownAndConvertOneMode();
    // False (logged, the row showing the failure) when nothing could be started.
    bool DownloadedItemToConvertForOneMode(const std::shared_ptr<DownloadNode>& node);
    void downloadedItemStartConverter(const std::shared_ptr<DownloadNode>& node);
    static QString targetFilePathWith(const QString& source, const QSizeF& size, int32_t formatID);
    static bool currentFormatIsHttpMP4(const QString& title);
    static bool isMediaItemLossless(IM_MediaItem& item, bool useAutoMatchfourCC);
    bool isHasConvertingTask() const;
    bool isConverting() const;
    void stopTaskItemForDownloadedItem(const std::shared_ptr<DownloadNode>& node, bool isQuitApp);
    void taskItemWillDelete(const std::shared_ptr<DownloadNode>& node) override;
    void saveStausWhenWindowClose();
    void finishConvertAfterDoSomething(DownloadedItem& item);

    // ---- actions (DownloadedViewCtrl+Actions.cpp)
    CMMenu* menu() const { return m_menu.get(); }
    // What the menu's "Sort by" entry opens.
    CMMenu* sortMenu() const { return m_sortMenu.get(); }
    bool validateCMMenuItem(CMMenuItem* item) override;
    void menuWillOpen(CMMenu* menu) override;
    bool canShowMenuPlayBtn() const;
    bool checkSelectedFilesExist(const std::shared_ptr<DownloadNode>& node);
    void showInFinder();
    void locateFile();
    void renameTitle();
    void playVideo(bool fromMenu = false);
    void doubleClick();
    void deleteItem(bool fromMenu = false);
    void deleteAll();
    void deleteItemArray(const DownloadNode::NodeList& nodes);
    void deleteItemWithKeyDown(const QVariant& sender);
    void playVideoForNotification(const QVariant& sender);
    void collateFile();
    void clickExpandMenuItem();
    void clickCollapseMenuItem();
    void copyURLAction();
    void goToSourcePage();
    void startPlayVideo(int32_t downloadID);
    QString modifyImportFileName(const QString& path);
    static void deleteAllVideoSegment(const QStringList& paths);
    static void quorvaneHelper(const DownloadedItem& item);
    void playButtonClick();
    int64_t playingIndex() const { return m_playingIndex; }
    // Row messages.
    void playWillStart(const std::shared_ptr<DownloadNode>& node) override;
    void downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node) override;
    void changeDidEnd(const std::shared_ptr<DownloadNode>& node, const QString& title) override;
    // The player's list questions, over the list's own order.
    bool nextPlayItemEnabled() override;
    std::shared_ptr<MediaPlayerItem> nextPlayItem() override;
    std::shared_ptr<MediaPlayerItem> previousItem() override;

    // ---- hand-offs and pop-ups (DownloadedViewCtrl+HandOff.cpp)
    // The items a hand-off of `nodes` carries: busy ones left out, a collapsed header's members in.
    static QList<std::shared_ptr<DownloadedItem>> handOffItems(const DownloadNode::NodeList& nodes);
    void addToConverterItem();
    void addToBurnItem();
    void addToEditItem();
    void transferItem();
    void downloadedItemAddToConverter(const std::shared_ptr<DownloadNode>& node) override;
    void downloadedItemAddToTransfer(const std::shared_ptr<DownloadNode>& node) override;
    static bool allowBurn() { return false; }
    void clickShowFileButton(int row);
    void transferButtonDidClicked(int row);
    void showFileMenuForItem(const std::shared_ptr<DownloadNode>& node);
    void showTransferMenuForItem(const std::shared_ptr<DownloadNode>& node);
    void popViewDidClickAtRow(MTArrowPopView* view, int64_t row, int64_t type) override;
    void transferDownloadedFile();
    void transferConvertedFile();
    void showActionViewForItem(const std::shared_ptr<DownloadNode>& node, int row);
    QRect rectForDownloadItem(const std::shared_ptr<DownloadNode>& node) const;
    void dledScrollRowToVisible(double rowHeight);
    SuggestionWindow* popupWindow() const { return m_popupWindow.data(); }
    DownloadedActionViewCtrl* actionView() const { return m_downloadedActionViewCtrl; }
    MGHoverButton* playButton() const { return m_playButton.data(); }

    // ---- sorting and search (DownloadedViewCtrl+DownloadedViewCtrCategory.cpp, +Search.cpp)
    struct SortDescriptor {
        QString key; // a DownloadedUI sort key
        bool ascending = false;
    };
    SortDescriptor sortDescriptor() const;
    void sortDisplayNodes(DownloadNode::NodeList& nodes) const;
    // `field` is the English title of a "Sort by" entry.
    void sortByField(const QString& field);
    void sortByName() { sortByField(QStringLiteral("Name")); }
    void sortByDate() { sortByField(QStringLiteral("Date")); }
    void sortByLength() { sortByField(QStringLiteral("Length")); }
    void sortBySize() { sortByField(QStringLiteral("Size")); }
    void sortBySite() { sortByField(QStringLiteral("Site")); }
    void sortByFormat() { sortByField(QStringLiteral("Format")); }
    void sortByResolution() { sortByField(QStringLiteral("Resolution")); }
    void Ascending();
    void Descending();
    void validateSortMenu();
    void refreshDownloadedTableViewWithNodes(const DownloadNode::NodeList& nodes);
    void setSearchFeild(SearchField* field);
    QString getSearchStr() const;

    // ---- thumbnails and recorded files (DownloadedViewCtrl+Thumbnail.cpp)
    void delayGetThumbnail();
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& file, int64_t time,
                                int64_t programID) override;
    const QHash<QString, QString>& thumbnailDic() const { return m_thumbnailDic; }
    void loadScreenRecordMediaFile(const QString& path);
    void importFileDidEnd(MediaLoaderCtr* sheet, const QVariantList& result, const QVariantList& cancelFiles) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ConvertRelay;

    void buildView();
    void setMenuLocalized();
    void layoutIntroduceView();
    void addPlaylistNode(const std::shared_ptr<DownloadNode>& node);
    // Takes nodes out of the node array and their groups; their rows leave the table.
    void removeNodes(const DownloadNode::NodeList& nodes);
    std::shared_ptr<DownloadNode> shownNodeAt(int64_t index) const;
    int64_t indexOfShown(const DownloadNode* node) const;
    // The other shown members of a collapsed header's playlist; empty for any other node.
    static DownloadNode::NodeList collapsedMembers(const std::shared_ptr<DownloadNode>& node);
    bool insertRecord(DownloadedItem& record, const char* caller);
    void deleteRecord(const DownloadedItem& record);
    void tellCountChanged();
    void placeRowWidgets();
    QRect pageWindowFrame() const;
    void sendCollect(const QString& key) const;
    std::shared_ptr<MediaPlayerItem> playItemAt(int64_t index) const;
    void updateSortMenuChecks();
    void finishSortAction();
    void showPopUp(const std::shared_ptr<DownloadNode>& node, bool showFile);

    QPointer<QWidget> m_view;
    QPointer<DownloadTableView> m_tableView;
    IntroduceViewCtrl* m_introduceViewCtrl = nullptr;
    DownloadedActionViewCtrl* m_downloadedActionViewCtrl = nullptr;
    // Moves from row to row; parentless while no row holds it.
    QPointer<MGHoverButton> m_playButton;
    QPointer<SuggestionWindow> m_popupWindow;
    QPointer<SearchField> m_searchFeild;
    std::shared_ptr<CMMenu> m_menu;
    std::shared_ptr<CMMenu> m_sortMenu;
    DownloadedViewCtrlDelegate* m_delegate = nullptr;
    DownloadedListServices m_services;

    QList<std::shared_ptr<DownloadedItem>> m_downloadedItemArr;
    DownloadNode::NodeList m_displayNodeArr;
    // Guarded by m_nodeLock where the player may read it from its own callbacks.
    DownloadNode::NodeList m_downloadedNodeArr;
    mutable QMutex m_nodeLock;
    DownloadNode::NodeList m_playlistNodeArray;
    bool m_isNetWorkLoader = false;
    uint64_t m_loadRequest = 0;
    QHash<QString, QString> m_thumbnailDic;
    QSet<QString> m_beforeSortSelectSet;
    uint64_t m_displayCount = 0;
    int64_t m_playingIndex = 0;
    MediaListActions::RowWindow m_rowWindow{kRowHeight};

    std::shared_ptr<ConvertRelay> m_convertRelay;
    std::shared_ptr<IM_ConvertTaskManager> m_converterTaskManager;
    MediaLoaderCtr* m_mediaLoaderCtr = nullptr;
};
