#pragma once

#include "DataModule/Download/Controller/DownloadedItemViewCtrlDelegate.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadTableViewDataSource.h"
#include "DataModule/Download/View/DownloadTableViewMouseListener.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/Download/Downloaded/MediaListFiles.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "Menvoy/CMMenu.h"
#include "Questrel/ThumbnailTarget.h"

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class BackgroundView;
class DownloadedActionViewCtrl;
class DownloadedItem;
class DownloadedItemViewCtrl;
class IM_ConvertTask;
class IM_MediaItem;
class QWidget;
struct QVLoadingInfo;

// What the converted list takes from outside; each has a working default and tests replace them.
struct ConverteredListServices {
    // Plays an entry in the shared player window, with this list answering its previous / next
    // questions. No default: without a player nothing plays.
    MediaListFiles::Play play;
    // Selects a file (or folder) in the file manager (CommonFunUI::showFileInFinder).
    std::function<void(const QString& path)> revealFile;
    // The delete confirmation: all shown entries or the selection; answers 0 to cancel
    // (DeleteModalWindowCtr, without its file check box) and whether "Don't show again" was on.
    std::function<int(bool all, const QRect& parentRect, bool* doNotRemind)> confirmDelete;
};

// The Converted tab of the Convert page: the files conversions produced, newest first, kept in
// "ConverterFinishItem.plist" across launches. A finished task's output is probed through the
// shared loader's queue, one file at a time, and put on top with its thumbnail; the list filters by
// a search text, counts what it shows, and carries the user's commands (menu, delete, rename,
// reveal, play, hover actions). Rows are made when first shown.
//
// GUI thread only; the loader and the thumbnail service answer there. The label, the search field
// and the services' targets are not owned.
class ConverteredViewCtrl : public QObject,
                            public DownloadedItemViewCtrlDelegate,
                            public DownloadTableViewDataSource,
                            public DownloadTableViewMouseListener,
                            public CMMenuDelegate,
                            public ThumbnailTarget,
                            public MediaPlayerListDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 81;

    explicit ConverteredViewCtrl(QObject* parent = nullptr);
    ~ConverteredViewCtrl() override;

    // Builds the view and reads the saved list on the first call.
    QWidget* view();
    void setStateInfoLable(QLabel* label);
    void setSearchFeild(SearchField* field);
    void setServices(ConverteredListServices services);
    // The tab was shown.
    void startShowConvertedView();
    // A finished engine task: its output file is probed and put on top.
    void addConvertedMediaTask(const std::shared_ptr<IM_ConvertTask>& task);
    void theme();

    // ---- the list
    const DownloadNode::NodeList& mediaItemArray() const { return m_mediaItemArray; }
    const DownloadNode::NodeList& displayItemArray() const { return m_displayItemArray; }
    QString finishedPlistPath() const { return m_finishedPlistPath; }
    // "<XDG data home>/Ostrelle/Castravo/ConverterFinishItem.plist".
    static QString defaultFinishedPlistPath();
    DownloadTableView* tableView() const { return m_tableview.data(); }
    BackgroundView* emptyView() const { return m_viewDeviceStart; }
    QLabel* stateInfoLable() const { return m_stateInfoLable; }
    // The row of a node, made on first use.
    DownloadedItemViewCtrl* rowFor(const std::shared_ptr<DownloadNode>& node);
    // Reads the list file (the view's first load does this). An unreadable file is kept aside as
    // "<file>.unreadable" and gives an empty list.
    void loadFinishItem();
    // Writes the whole list atomically; false (logged) leaves the old file.
    bool saveFinishItem();
    void refreshConvertedTableView();
    // The search text, trimmed; empty for none.
    QString getSearchStr() const;

    // ---- probing and thumbnails
    const QStringList& waitLoadArray() const { return m_waitLoadArray; }
    bool isLoading() const { return m_isLoading; }
    const QHash<QString, QString>& thumbnailDic() const { return m_thumbnailDic; }
    void loadNextConvertedFile();
    void mediaLoaderDidEndLoad(const QVLoadingInfo& info);
    void addConvertedMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& file, int64_t time,
                                int64_t programID) override;

    // ---- table
    int numberOfRowsInTableView(DownloadTableView* table) override;
    QWidget* tableViewViewForRow(DownloadTableView* table, int row) override;
    int tableViewHeightOfRow(DownloadTableView* table, int row) override;
    void tableViewMouseMoved(DownloadTableView* table, const QPointF& position) override;
    void tableViewMouseExited(DownloadTableView* table) override;

    // ---- commands
    CMMenu* menu() const { return m_menu.get(); }
    bool validateCMMenuItem(CMMenuItem* item) override;
    void deleteItemWithKeyDown(const QVariant& sender);
    void deleteItem();
    void deleteAll();
    void collateFile();
    bool checkSelectedFilesExist(const std::shared_ptr<DownloadNode>& node);
    void renameTitle();
    void locateFile();
    void playVideo();
    void playButtonClick();
    void showActionViewForItem(const std::shared_ptr<DownloadNode>& node, int row);
    DownloadedActionViewCtrl* actionView() const { return m_downloadedActionViewCtrl; }
    MGHoverButton* playButton() const { return m_playButton.data(); }

    // ---- the player's list questions
    bool nextPlayItemEnabled() override;
    std::shared_ptr<MediaPlayerItem> nextPlayItem() override;
    std::shared_ptr<MediaPlayerItem> previousItem() override;
    int64_t playingIndex() const { return m_playingIndex; }

    // ---- row delegate
    void downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node) override;
    void downloadedItemAddToTransfer(const std::shared_ptr<DownloadNode>& node) override;
    void downloadedItemStartTransfer(const std::shared_ptr<DownloadNode>&) override {}
    void playWillStart(const std::shared_ptr<DownloadNode>& node) override;
    void changeDidEnd(const std::shared_ptr<DownloadNode>& node, const QString& title) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void setMenuLocalized();
    std::shared_ptr<DownloadNode> makeNode(std::shared_ptr<DownloadedItem> record);
    // Removes the entries from both arrays and takes their rows out of the table.
    void removeEntries(DownloadNode::NodeList nodes);
    // Delete and Delete All after their confirmation: the entries go with their thumbnails.
    void deleteNodes(DownloadNode::NodeList nodes, bool all);
    // The shared hover views leave their row (hidden, without a parent).
    void takeBackActionView();
    void takeBackPlayButton();
    DownloadNode::NodeList selectedNodes() const;
    std::shared_ptr<DownloadNode> shownNodeAt(int64_t index) const;
    int64_t indexOfShown(const DownloadNode* node) const;
    // Deletes the entry's thumbnail when it lies inside the thumbnail folder.
    static void deleteThumbnail(const QString& path);
    void layoutEmptyView();
    void placeRowWidgets();
    QRect pageWindowFrame() const;
    void sendCollect(const QString& label) const;
    std::shared_ptr<MediaPlayerItem> playItemAt(int64_t index) const;
    void updateNextFileID(int32_t seen);

    QPointer<QWidget> m_view;
    // The page may take the view into its own tree and destroy it first.
    QPointer<DownloadTableView> m_tableview;
    BackgroundView* m_viewDeviceStart = nullptr;
    QLabel* m_imgvAddLocalIcon = nullptr;
    // Moves from row to row; parentless while no row holds it.
    QPointer<MGHoverButton> m_playButton;
    DownloadedActionViewCtrl* m_downloadedActionViewCtrl = nullptr;
    QPointer<QLabel> m_stateInfoLable;
    QPointer<SearchField> m_searchFeild;
    std::shared_ptr<CMMenu> m_menu;
    ConverteredListServices m_services;

    DownloadNode::NodeList m_mediaItemArray;
    DownloadNode::NodeList m_displayItemArray;
    QStringList m_waitLoadArray;
    bool m_isLoading = false;
    uint64_t m_loadRequest = 0;
    QHash<QString, QString> m_thumbnailDic;
    QString m_finishedPlistPath;
    bool m_listLoaded = false;
    int32_t m_nextFileID = 1;
    int64_t m_playingIndex = 0;
    MediaListActions::RowWindow m_rowWindow{kRowHeight};
};
