#pragma once

#include "DataModule/Download/Controller/DownloadedItemViewCtrlDelegate.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadTableViewDataSource.h"
#include "DataModule/Download/View/DownloadTableViewMouseListener.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "Menvoy/CMMenu.h"
#include "Questrel/ThumbnailTarget.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class BackgroundView;
class DownloadedActionViewCtrl;
class DownloadedItem;
class DownloadedItemViewCtrl;
class MediaAdderInfo;
class MediaLoaderCtr;
class MediaPlayerItem;
class QLabel;
class QMimeData;
class QVMobileDeviceItem;
class QWidget;
class TransferDataItem;
class TransferTaskManager;
struct TransferDataItemList;

// What the task list takes from outside; each has a working default and tests replace them.
struct TransferListServices {
    // Plays a row's file in the shared player window, the list answering the window's next and
    // previous.
    std::function<void(const std::shared_ptr<MediaPlayerItem>& item, MediaPlayerListDelegate* list)> play;
    // Selects a file (or opens a folder) in the file manager.
    std::function<void(const QString& path)> revealFile;
    // The delete confirmation (DeleteModalWindowCtr without its file check box): 0 to cancel, and
    // whether "do not remind" was ticked.
    std::function<int(bool all, const QRect& parentRect, bool* doNotRemind)> confirmDelete;
    // The vanished-file question (MGMessageBox): 1 Locate, 2 Remove, 3 Cancel, 0 closed.
    std::function<int(const QString& message, const QString& note, const QRect& parentRect)> askMissingFile;
    // The after-tasks picker at a point of the main window.
    std::function<void(const QPoint& pointInMainWindow)> showTimeScheduler;
};

// Told by the task list after rows were removed (the transfer page drops their waiting files).
class TransferManagerOwner {
public:
    virtual ~TransferManagerOwner() = default;
    virtual void deleteTransferWaitItems(const DownloadNode::NodeList& nodes) = 0;
};

// The transfer page's body while a device is ready: one row per file meant for the device, newest
// first, over the device's own transfer list (so the rows stay with the device); imports through
// the loader sheet, drops and the media browser; Transfer, Transfer All, a row's Transfer, the
// cancel of a waiting row, Remove, Remove All, Play, Open File Location and the after-tasks picker.
// Each transfer run is one TransferMediaTask in the list's own queue, one run at a time.
//
// GUI thread; the rows hear their transfers on worker threads through their nodes, which move the
// row updates here. Changes of the rows hold the device list's mutex, as next and previous do. The
// owner is not owned.
class TransferManagerViewCtrl : public QObject,
                                public DownloadedItemViewCtrlDelegate,
                                public DownloadTableViewDataSource,
                                public DownloadTableViewMouseListener,
                                public CMMenuDelegate,
                                public MediaLoaderCtrDelegate,
                                public ThumbnailTarget,
                                public MediaPlayerListDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 81;
    static constexpr int kBottomBarHeight = 44;

    explicit TransferManagerViewCtrl(QObject* parent = nullptr);
    ~TransferManagerViewCtrl() override;

    QWidget* view();
    void setOwner(TransferManagerOwner* owner) { m_owner = owner; }
    void setServices(TransferListServices services);
    void theme();

    // ---- the page's calls
    // Shows `device`'s rows (taking its list when it is another device) and adds the records that
    // are not listed yet.
    void addTransferItem(const QList<std::shared_ptr<DownloadedItem>>& records,
                         const std::shared_ptr<QVMobileDeviceItem>& device);
    // Rows for the records whose files exist and are not listed (by exact path), newest first.
    void addTransferItem(const QList<std::shared_ptr<DownloadedItem>>& records, bool isImport);
    // Every row back to "not sent", with the cancel permission of the device.
    void startShowTransferView();
    void onDeviceDisConnect();
    bool hasTransferTask() const;
    void importFile();
    void loadMediaFromMediaBrowers(const QStringList& paths);
    void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos);
    std::shared_ptr<QVMobileDeviceItem> deviceItem() const { return m_deviceItem; }
    std::shared_ptr<TransferDataItemList> displayItemArray() const { return m_displayItemArray; }
    // A copy of the rows, taken under the list's mutex.
    DownloadNode::NodeList nodes() const;
    std::shared_ptr<DownloadNode> findDownloadNodeWithPath(const QString& path) const;
    void refreshTransferTableView();

    // ---- commands
    void transferItemToDevices(const DownloadNode::NodeList& nodes);
    void transferSeleteItem();
    void transferAll();
    void playVideo();
    void playButtonClick();
    void deleteItem();
    void deleteAll();
    void locateFile();
    void clickTimeShedule();
    void deleteItemWithKeyDown(const QVariant& sender);
    bool checkSelectedFilesExist(const std::shared_ptr<DownloadNode>& node);
    bool validateCMMenuItem(CMMenuItem* item) override;
    CMMenu* menu() const { return m_menu.get(); }

    // ---- row messages
    void downloadedItemStartTransfer(const std::shared_ptr<DownloadNode>& node) override;
    void taskItemWillDelete(const std::shared_ptr<DownloadNode>& node) override;
    void downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node) override;
    void playWillStart(const std::shared_ptr<DownloadNode>& node) override;

    // ---- the player's list
    bool nextPlayItemEnabled() override;
    std::shared_ptr<MediaPlayerItem> nextPlayItem() override;
    std::shared_ptr<MediaPlayerItem> previousItem() override;
    int64_t playingIndex() const { return m_playingIndex; }

    // ---- imports and thumbnails
    void mediaLoaderDidStartLoad(MediaLoaderCtr* loader, const QStringList& files) override;
    void importFileDidEnd(MediaLoaderCtr* loader, const QVariantList& result, const QVariantList& cancelFiles) override;
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& path, int64_t time,
                                int64_t programID) override;
    // Drops: refused while a modal window or a sheet is up, else when no path is loadable.
    bool validateDrop(const QMimeData& data) const;
    // Hands the loadable paths to the loader sheet; always true.
    bool acceptDrop(const QMimeData& data);

    // ---- table
    int numberOfRowsInTableView(DownloadTableView* table) override;
    QWidget* tableViewViewForRow(DownloadTableView* table, int row) override;
    int tableViewHeightOfRow(DownloadTableView* table, int row) override;
    void tableViewMouseMoved(DownloadTableView* table, const QPointF& position) override;
    void tableViewMouseExited(DownloadTableView* table) override;

    // ---- parts
    DownloadTableView* tableView() const { return m_tableview.data(); }
    BackgroundView* guideView() const { return m_viewDeviceStart; }
    QLabel* summaryLabel() const { return m_lblTransferSummary; }
    MGHoverButton* transferAllButton() const { return m_btnTranferAll; }
    MGHoverButton* timeScheduleButton() const { return m_btnTimeSchedule; }
    MGHoverButton* playButton() const { return m_playButton.data(); }
    DownloadedActionViewCtrl* actionView() const { return m_downloadedActionViewCtrl; }
    const std::shared_ptr<TransferTaskManager>& taskManager() const { return m_transferTaskManager; }
    DownloadedItemViewCtrl* rowFor(const std::shared_ptr<DownloadNode>& node) const;
    bool isIOSDevice() const { return m_isIOSDevice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void setMenuLocalized();
    DownloadNode::NodeList selectedNodes() const;
    std::shared_ptr<DownloadNode> nodeAt(int64_t index) const;
    int64_t indexOfNode(const DownloadNode* node) const;
    void removeNodes(const DownloadNode::NodeList& nodes);
    void deleteNodes(const DownloadNode::NodeList& nodes, bool all);
    void takeBackActionView();
    void takeBackPlayButton();
    void layoutGuide();
    QRect pageWindowFrame() const;
    std::shared_ptr<MediaPlayerItem> playItemAt(int64_t index) const;
    MediaLoaderCtr* mediaLoader();
    static std::shared_ptr<TransferDataItem> dataOf(const std::shared_ptr<DownloadNode>& node);

    QPointer<QWidget> m_view;
    QPointer<DownloadTableView> m_tableview;
    QWidget* m_bottomBox = nullptr;
    MGHoverButton* m_btnTimeSchedule = nullptr;
    MGHoverButton* m_btnTranferAll = nullptr;
    BackgroundView* m_viewDeviceStart = nullptr;
    QLabel* m_lblTransferSummary = nullptr;
    QLabel* m_imgvAddLocalIcon = nullptr;
    QLabel* m_lblAddLocalSubtitle = nullptr;
    QLabel* m_imgvAddDownloadIcon = nullptr;
    QLabel* m_lblAddDownloadSubtitle = nullptr;
    bool m_isIOSDevice = false;
    int64_t m_playingIndex = 0;
    QPointer<MGHoverButton> m_playButton;
    std::shared_ptr<TransferDataItemList> m_displayItemArray;
    TransferManagerOwner* m_owner = nullptr;
    std::unique_ptr<MediaLoaderCtr> m_mediaLoaderCtrl;
    std::shared_ptr<QVMobileDeviceItem> m_deviceItem;
    std::shared_ptr<TransferTaskManager> m_transferTaskManager;
    DownloadedActionViewCtrl* m_downloadedActionViewCtrl = nullptr;
    std::shared_ptr<CMMenu> m_menu;
    TransferListServices m_services;
};
