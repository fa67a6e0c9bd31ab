// The finished-downloads list: its records and store, the probe queue, playlist groups, the rows
// it shows and the table.
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "DataModule/Download/View/IntroduceViewCtrl.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "Questrel/ThumbnailCenter.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

// The one-click queue's delegate: the items follow their own tasks, so nothing is needed here but
// a live delegate the queue may hold weakly.
class DownloadedViewCtrl::ConvertRelay : public IM_ConvertTaskManagerDelegate {};

// Builds the widgets before any record is loaded, then fills the node list from the store, and
// only then subscribes to notifications and thumbnail answers. The handlers therefore find the
// view, the table and the loaded nodes in place.
DownloadedViewCtrl::DownloadedViewCtrl(QObject* parent) : QObject(parent)
{
    m_services.revealFile = [](const QString& path) { CommonFunUI::showFileInFinder(path); };
    m_services.openURL = [](const QUrl& url) { return CommonFunUI::openURL(url); };
    m_services.askMissingFile = MediaListActions::askMissingFile;
    buildView();

    m_convertRelay = std::make_shared<ConvertRelay>();
    m_converterTaskManager = Velmora::createConvertTaskManager(m_convertRelay);
    // One conversion at a time; further one-click items wait their turn in the manager.
    m_converterTaskManager->setMaxNumOfConvTasks(1);

    IM_Logger::share().logInfo("Get Downloaded Item");
    if (const auto stored = DataBaseManager::defaultManager().getAllDownloadedItems()) {
        for (const auto& record : *stored) {
            addDownloadNodeWithItem(record);
        }
    }
    IM_Logger::share().logInfo("Finish Downloaded Item");

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Each handler goes through invokeMethod with this object as context, so a notification posted
    // on another thread is run on the list's own thread, where widgets may be touched. The sender
    // is copied into the inner lambda because the notification itself may be gone by then.
    center.addObserver(this, kDeleteNotification, [this](const Notification& note) {
        QMetaObject::invokeMethod(this, [this, sender = note.object] { deleteItemWithKeyDown(sender); });
    });
    center.addObserver(this, kSpaceDownNotification, [this](const Notification& note) {
        QMetaObject::invokeMethod(this, [this, sender = note.object] { playVideoForNotification(sender); });
    });
    center.addObserver(this, kAppThemeDidChange,
                       [this](const Notification&) { QMetaObject::invokeMethod(this, [this] { theme(); }); });
    center.addObserver(this, kRefreshDownlodedDisplayData, [this](const Notification&) {
        QMetaObject::invokeMethod(this, [this] { refreshDownloadedTableView(); });
    });
    ThumbnailServerWraper::share().setDownloadedDelegate(this);
    // Bound to this object, so the timer does nothing if the list is destroyed before the delay
    // has passed.
    QTimer::singleShot(kThumbnailDelayMs, this, [this] { delayGetThumbnail(); });
}

// Cuts every route by which others could still call back, namely notifications, thumbnail answers,
// the pending probe, the menu and the table, before deleting the widgets.
DownloadedViewCtrl::~DownloadedViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
    // Cleared only while it still points here, so another list that has registered since keeps its
    // registration.
    if (ThumbnailServerWraper::share().downloadedDelegate() == this) {
        ThumbnailServerWraper::share().setDownloadedDelegate(nullptr);
    }
    // The queued request's completion captures this object, so it must leave the queue before the
    // object goes. Zero means that no request is waiting.
    if (m_loadRequest != 0) {
        MediaLoadQueue::share().withdraw(m_loadRequest);
    }
    if (m_menu) {
        m_menu->setDelegate(nullptr);
    }
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setMouseListener(nullptr);
    }
    delete m_popupWindow.data();
    // The button is created without a parent and is lent to rows, so it is deleted on its own
    // before the view.
    delete m_playButton.data();
    delete m_view.data();
}

// Replaces the callbacks, but an empty revealFile, openURL or askMissingFile keeps the one already
// set, so those three can be called without a check. The others are taken as given: an empty
// runLoaderSheet makes loadScreenRecordMediaFile open the real sheet.
void DownloadedViewCtrl::setServices(DownloadedListServices services)
{
    const DownloadedListServices defaults = m_services;
    if (!services.revealFile) {
        services.revealFile = defaults.revealFile;
    }
    if (!services.openURL) {
        services.openURL = defaults.openURL;
    }
    if (!services.askMissingFile) {
        services.askMissingFile = defaults.askMissingFile;
    }
    m_services = std::move(services);
}

QWidget* DownloadedViewCtrl::view() const
{
    return m_view.data();
}

DownloadTableView* DownloadedViewCtrl::tableView() const
{
    return m_tableView.data();
}

// Creates the page, its table and the shared hover controls, and wires the table's scroll,
// selection and double-click signals to this object. The introduction view is not made here;
// refreshDownloadedTableView creates it the first time the list is empty.
void DownloadedViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DownloadedViewCtrl"));
    m_view->resize(900, 500);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new DownloadTableView(m_view);
    m_tableView->setDataSource(this);
    m_tableView->setMouseListener(this);
    m_tableView->setIsShowMenuWithEmptyTable(false);
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    layout->addWidget(m_tableView);
    // Scrolling can bring rows without a widget into sight, so each move checks whether the window
    // of placed rows must be rebuilt.
    connect(m_tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRowWidgets(); });
    connect(m_tableView, &DownloadTableView::selectionDidChange, this, [this] { changeVideoInfomationPicture(); });
    connect(m_tableView, &QAbstractItemView::doubleClicked, this, [this] { doubleClick(); });
    // Two filters with different jobs: the viewport's resize reloads the rows, the page's resize
    // refits the introduction view. See eventFilter.
    m_tableView->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    m_playButton = new MGHoverButton;
    m_playButton->hide();
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { playButtonClick(); });
    m_downloadedActionViewCtrl = new DownloadedActionViewCtrl(this);
    setMenuLocalized();
    // Last, because theme() uses the table and the play button without checking them.
    theme();
}

void DownloadedViewCtrl::theme()
{
    if (!m_view) {
        return;
    }
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().color());
    m_tableView->setPalette(palette);
    m_playButton->setImageName(QStringLiteral("MainSlice"));
    m_playButton->setIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setHoverIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setDownIconSliceName(QStringLiteral("Slice-picture-334_"));
    if (m_introduceViewCtrl) {
        m_introduceViewCtrl->theme();
    }
    if (m_downloadedActionViewCtrl) {
        m_downloadedActionViewCtrl->theme();
    }
}

// ---- records

DownloadedTaskValues DownloadedViewCtrl::taskValues(const QVMediaDownloadTask& task)
{
    DownloadedTaskValues values;
    values.filePath = task.targetFileName();
    values.pageURL = task.pageUrl();
    values.subtitlePath = task.mediaSubtitle();
    values.webIconPath = task.mediaIcon();
    values.expectMediaQuality = task.expectMediaQuality();
    values.thumbnailPath = task.mediaThumbnail();
    values.playlistName = task.playlistName();
    values.playlistUId = task.playlistUUID();
    values.indexInPlaylist = task.indexInPlaylist();
    return values;
}

// Works from plain values instead of the task, so a record can be built without a live task. The
// add date is the moment of this call.
std::shared_ptr<DownloadedItem> DownloadedViewCtrl::createDownloadItemWithTask(const DownloadedTaskValues& values)
{
    auto record = std::make_shared<DownloadedItem>();
    record->setFilePath(values.filePath);
    record->setPageURL(values.pageURL);
    record->setAddDate(QDateTime::currentDateTime());
    record->setSubtitlePath(values.subtitlePath);
    record->setWebIconPath(values.webIconPath);
    // Left at the record's own default when the task expected no particular quality; a successful
    // probe overwrites it with the real height.
    if (values.expectMediaQuality != kNoExpectedQuality) {
        record->setResolution(values.expectMediaQuality);
    }
    record->setThumbnailPath(values.thumbnailPath);
    record->setPlaylistName(values.playlistName);
    record->setPlaylistUId(values.playlistUId);
    // Index 0 stands for no position in a playlist and is not passed on.
    if (values.indexInPlaylist != 0) {
        record->setPlaylistIndex(values.indexInPlaylist);
    }
    // Tests for null, not for empty: an empty but non-null path would still be entered as a list
    // of one.
    if (!values.filePath.isNull()) {
        record->setVideoPaths({values.filePath});
    }
    return record;
}

void DownloadedViewCtrl::addNodeByMediaDownloadTask(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    if (task) {
        addFinishedDownload(createDownloadItemWithTask(taskValues(*task)));
    }
}

// Takes one of two ways. A record whose file is on disk waits in m_downloadedItemArr and gets its
// row only when its probe ends; one without a file cannot be probed, so it is stored and listed at
// the front at once.
void DownloadedViewCtrl::addFinishedDownload(const std::shared_ptr<DownloadedItem>& record)
{
    if (!record) {
        return;
    }
    if (!record->filePath().isEmpty() && QFileInfo::exists(record->filePath())) {
        m_downloadedItemArr.append(record);
        loadNextDownloadFile();
        return;
    }
    IM_Logger::share().logInfo("addNodeByMediaDownloadTask insertDownloadedItem");
    insertRecord(*record, "addNodeByMediaDownloadTask");
    addDownloadNodeWithItem(record, true);
    changeVideoInfomationPicture();
    refreshDownloadedTableView();
}

// Success is a positive result from the store. On failure the caller goes on as usual, because the
// node is in the list whether or not the record was stored.
bool DownloadedViewCtrl::insertRecord(DownloadedItem& record, const char* caller)
{
    if (DataBaseManager::defaultManager().insertDownloadedItem(record) > 0) {
        return true;
    }
    // The store logged its reason; the row stays and its next write tries the insert again.
    IM_Logger::share().logInfo("%s: %s is not stored yet, the next change stores it again", caller,
                               qUtf8Printable(LoggedValue::capped(record.filePath())));
    return false;
}

void DownloadedViewCtrl::deleteRecord(const DownloadedItem& record)
{
    // A record the store never took has no row to delete.
    if (record.downloadID() > 0) {
        DataBaseManager::defaultManager().deleteDownloadedItem(record);
    }
}

// Writes the node's record to the store. False covers a null node, a node without a record, such
// as a playlist group, and a failed write.
bool DownloadedViewCtrl::downloadedItemNeedUpdate(const std::shared_ptr<DownloadNode>& node)
{
    const auto record = node ? node->downloadItem() : nullptr;
    return record && record->writeToStore();
}

// Puts the node under the group with the same playlist ID, creating the group at its first member.
// Groups match by ID alone, so two playlists of the same name stay apart, and a group keeps the
// name its first member brought.
void DownloadedViewCtrl::addPlaylistNode(const std::shared_ptr<DownloadNode>& node)
{
    std::shared_ptr<DownloadNode> group;
    for (const auto& candidate : std::as_const(m_playlistNodeArray)) {
        if (candidate->playlistID() == node->playlistID()) {
            group = candidate;
            break;
        }
    }
    if (!group) {
        // The group has no record and is kept only in m_playlistNodeArray, so it never becomes a
        // row; its first matching member stands for it in the table.
        group = std::make_shared<DownloadNode>(nullptr, node->playlistName(), node->playlistID());
        m_playlistNodeArray.append(group);
    }
    group->addChildrenNode(node);
}

// Wraps a record, which must not be null, in a node and enters it in the list. A playlist name,
// not an ID, decides whether the node joins a group. The table is not touched, so the caller has
// to call refreshDownloadedTableView afterwards.
std::shared_ptr<DownloadNode> DownloadedViewCtrl::addDownloadNodeWithItem(const std::shared_ptr<DownloadedItem>& item,
                                                                          bool isAddFront)
{
    std::shared_ptr<DownloadNode> node;
    if (!item->playlistName().isEmpty()) {
        node = std::make_shared<DownloadNode>(item, item->playlistName(), item->playlistUId());
        addPlaylistNode(node);
    } else {
        node = std::make_shared<DownloadNode>(item);
    }
    // Taken only for the change to the array, which delayGetThumbnail copies under the same lock.
    QMutexLocker lock(&m_nodeLock);
    if (isAddFront) {
        m_downloadedNodeArr.insert(0, node);
    } else {
        m_downloadedNodeArr.append(node);
    }
    return node;
}

// Builds a node's row controller the first time its row is asked for and returns the same one
// afterwards. The node owns it, so the raw pointer is good only while the node keeps its
// controller.
DownloadedItemViewCtrl* DownloadedViewCtrl::rowFor(const std::shared_ptr<DownloadNode>& node)
{
    if (!node || !node->downloadItem()) {
        return nullptr;
    }
    if (auto existing = std::dynamic_pointer_cast<DownloadedItemViewCtrl>(node->downloadViewCtrl())) {
        return existing.get();
    }
    auto row = std::make_shared<DownloadedItemViewCtrl>(node);
    row->setDisplayType(DownloadedItemDisplayDownloaded);
    row->setDelegate(this);
    // Attached before the first display, so a later call finds this controller and neither builds
    // a second one nor adds the node as delegate twice.
    node->setDownloadViewCtrl(row);
    // The row follows its record's conversion.
    node->downloadItem()->addDelegate(node);
    row->displayViewCtroller(node->downloadItem());
    return row.get();
}

// ---- probing

void DownloadedViewCtrl::loadNextDownloadFile()
{
    // One probe at a time for this list. The flag stays set until mediaLoaderDidEndLoad clears it,
    // so records finished meanwhile just lengthen the queue.
    if (m_downloadedItemArr.isEmpty() || m_isNetWorkLoader) {
        return;
    }
    m_isNetWorkLoader = true;
    // The shared loader serves one caller at a time: the queue starts this probe once it is free.
    MediaLoadQueue::Request request;
    // The record is read but not removed: it stays at the head until its probe ends, and
    // mediaLoaderDidEndLoad relies on finding it there.
    request.files = QStringList{m_downloadedItemArr.first()->filePath()};
    request.fastLoadType = 0;
    request.owner = this;
    request.hasOwner = true;
    request.completion = [this](const QVLoadingInfo& info, bool) {
        // Cleared first, so the destructor does not withdraw a request that has already ended.
        m_loadRequest = 0;
        mediaLoaderDidEndLoad(info);
    };
    m_loadRequest = MediaLoadQueue::share().enqueue(std::move(request));
}

// Completes the record at the head of the queue with what the probe found, lists and stores it,
// and then moves on to the next. A failed probe takes the same path with fewer values, so it
// cannot block the queue.
void DownloadedViewCtrl::mediaLoaderDidEndLoad(const QVLoadingInfo& info)
{
    IM_Logger::share().logInfo("mediaLoaderDidEndLoad..............");
    if (m_downloadedItemArr.isEmpty()) {
        m_isNetWorkLoader = false;
        return;
    }
    const std::shared_ptr<DownloadedItem> record = m_downloadedItemArr.first();
    const std::shared_ptr<IM_MediaItem> item = info.loadedItems.isEmpty() ? nullptr : info.loadedItems.first();
    if (item) {
        record->setTime(item->length());
        // The resolution is kept as the height alone: a 1920 by 1080 source is recorded as 1080.
        record->setResolution(int32_t(MediaItemExtended::srcResolutionSize(*item).height()));
        record->setVideoSize(int64_t(MediaItemExtended::getFileSize(record->filePath())));
    } else {
        // The download is on disk even when it cannot be read as media: keep it, with its size and
        // no length, rather than lose it.
        IM_Logger::share().logInfo("==>>networkDidEndLoadFiles 失败了");
        IM_Logger::share().logInfo("%s could not be probed; it is listed without its length",
                                   qUtf8Printable(LoggedValue::capped(record->filePath())));
        record->setVideoSize(QFileInfo(record->filePath()).size());
    }
    // A thumbnail that came before the record had a node was parked by onThumbnailEndForMedia. It
    // is used only if the record has none of its own and the file still exists.
    if (record->thumbnailPath().isEmpty()) {
        const QString remembered = m_thumbnailDic.value(record->filePath());
        if (!remembered.isEmpty() && QFileInfo::exists(remembered)) {
            record->setThumbnailPath(remembered);
        }
    }
    const auto node = addDownloadNodeWithItem(record, true);
    // Stored after the probe values and the thumbnail are set, so the first insert already carries
    // them.
    insertRecord(*record, "mediaLoaderDidEndLoad");
    // One-click conversion needs media that could be read and a record with no conversion state
    // yet; a failed probe is listed but not converted.
    if (item && record->taskStatus() == DownloadedItemTaskStatusNone && isDownAndConvertOneMode()) {
        record->setIsDownAndConvertOneMode(true);
        DownloadedItemToConvertForOneMode(node);
    }
    changeVideoInfomationPicture();
    refreshDownloadedTableView();
    tellCountChanged();

    m_downloadedItemArr.removeFirst();
    m_isNetWorkLoader = false;
    // The next probe starts from the event loop, after this completion has returned. The
    // scheduled-task notification goes out only when the queue has run dry: with three downloads
    // waiting it is posted once, after the third.
    QTimer::singleShot(0, this, [this] {
        loadNextDownloadFile();
        if (m_downloadedItemArr.isEmpty()) {
            NotificationCenter::defaultCenter().postNotification(kTimeForScheduledTask);
        }
    });
}

// ---- what is shown

void DownloadedViewCtrl::tellCountChanged()
{
    if (m_delegate) {
        m_delegate->downloadedItemCountDidChange();
    }
}

// The introduction view is in no layout, so it is sized by hand to cover the page and raised above
// the table. It must be called again whenever the page changes size.
void DownloadedViewCtrl::layoutIntroduceView()
{
    if (!m_view || !m_introduceViewCtrl || !m_introduceViewCtrl->view()) {
        return;
    }
    QWidget* intro = m_introduceViewCtrl->view();
    intro->setGeometry(m_view->rect());
    intro->raise();
}

// Rebuilds the displayed rows from all nodes, the search text and the playlist groups. It filters,
// picks one header per group, sorts headers and single items together, and then puts the members
// of open groups under their headers. Anything that changes nodes, search or a group's open state
// has to come through here before row numbers are used again.
void DownloadedViewCtrl::refreshDownloadedTableView()
{
    if (!m_downloadedNodeArr.isEmpty()) {
        if (m_introduceViewCtrl && m_introduceViewCtrl->view()) {
            m_introduceViewCtrl->view()->hide();
        }
    } else {
        if (!m_introduceViewCtrl) {
            m_introduceViewCtrl = new IntroduceViewCtrl(this);
            m_introduceViewCtrl->theme();
        }
        // No return in this branch: the steps below still run, so the table is reloaded with no
        // rows and old ones disappear.
        m_displayCount = 0;
        if (QWidget* intro = m_introduceViewCtrl->view(); intro && m_view) {
            if (intro->parentWidget() != m_view) {
                intro->setParent(m_view);
            }
            layoutIntroduceView();
            intro->show();
        }
        tellCountChanged();
    }

    const QString search = getSearchStr();
    const auto matches = [&search](const std::shared_ptr<DownloadNode>& node) {
        // The record's own name: a header's shown name carries its playlist's too.
        return search.isEmpty() ||
               (node->downloadItem() && MediaListFiles::fileNameMatches(node->downloadItem()->fileName(), search));
    };
    DownloadNode::NodeList filtered;
    for (const auto& node : std::as_const(m_downloadedNodeArr)) {
        if (matches(node)) {
            filtered.append(node);
        }
    }
    for (const auto& group : std::as_const(m_playlistNodeArray)) {
        DownloadNode::NodeList& shown = group->displayNodeArray();
        shown.clear();
        for (const auto& member : group->childrenNode()) {
            if (matches(member)) {
                shown.append(member);
            }
        }
        // The header role is given anew at each rebuild, because the search can hide the previous
        // header. If A, B and C are members and only B and C match, B becomes the header.
        for (const auto& member : std::as_const(shown)) {
            member->setIsPlaylistNode(false);
        }
        if (!shown.isEmpty()) {
            shown.first()->setIsPlaylistNode(true);
        }
    }
    m_displayNodeArr.clear();
    for (const auto& node : std::as_const(filtered)) {
        // Playlist members other than the header are left out here; those of open groups are added
        // after the sort.
        if (!node->parentNode() || node->isPlaylistNode()) {
            m_displayNodeArr.append(node);
        }
    }
    m_displayCount = uint64_t(m_displayNodeArr.size());
    // Sorted before the members are inserted, so that sorting cannot pull them away from their
    // header.
    sortDisplayNodes(m_displayNodeArr);

    for (const auto& group : std::as_const(m_playlistNodeArray)) {
        DownloadNode::NodeList& shown = group->displayNodeArray();
        if (shown.isEmpty()) {
            continue;
        }
        // The header leaves the group's display array, which from here on holds only the other
        // matching members. collapsedMembers depends on this.
        const auto header = shown.takeFirst();
        // Closed groups count in full: one single item and a closed group of three matches give a
        // count of 4, although the table has 2 rows.
        m_displayCount += uint64_t(shown.size());
        const qsizetype at = m_displayNodeArr.indexOf(header);
        if (group->isExtend() && !shown.isEmpty() && at >= 0) {
            for (qsizetype i = 0; i < shown.size(); ++i) {
                // Members keep the group's order: with the header at row 4, the first goes to row
                // 5 and the second to row 6.
                m_displayNodeArr.insert(at + 1 + i, shown.at(i));
            }
        }
    }

    if (m_tableView) {
        m_tableView->reloadData();
    }
    tellCountChanged();
}

// Brings the pictures of built rows in line with the selection and with the files on disk. It does
// nothing when no row is selected.
void DownloadedViewCtrl::changeVideoInfomationPicture()
{
    if (!m_tableView || m_tableView->selectedRowIndexes().isEmpty() || m_displayNodeArr.isEmpty()) {
        return;
    }
    const QList<int> selected = m_tableView->selectedRowIndexes();
    for (qsizetype row = 0; row < m_displayNodeArr.size(); ++row) {
        const auto& node = m_displayNodeArr.at(row);
        auto rowCtrl = std::dynamic_pointer_cast<DownloadedItemViewCtrl>(node->downloadViewCtrl());
        // Rows not yet shown have no controller; they are skipped, not built just for this.
        if (!rowCtrl || !node->downloadItem()) {
            continue;
        }
        if (selected.contains(int(row))) {
            rowCtrl->setHightLightInformationPicture();
        } else {
            rowCtrl->setInfomationPicture();
        }
        if (QFileInfo::exists(node->downloadItem()->filePath())) {
            rowCtrl->setVideoSource();
        } else {
            rowCtrl->setLocalFileUnExistsPicture();
        }
    }
}

// ---- lookups

std::shared_ptr<DownloadNode> DownloadedViewCtrl::findDownloadedNode(int32_t downloadID) const
{
    for (const auto& node : m_downloadedNodeArr) {
        if (node->downloadItem() && node->downloadItem()->downloadID() == downloadID) {
            return node;
        }
    }
    return nullptr;
}

std::shared_ptr<DownloadNode> DownloadedViewCtrl::findDownloadedNodebyVideoPath(const QString& path) const
{
    for (const auto& node : m_downloadedNodeArr) {
        if (node->downloadItem() && node->downloadItem()->filePath() == path) {
            return node;
        }
    }
    return nullptr;
}

// Finds the node whose row contains the given widget, such as a button inside it. The row's own
// top widget is not a match, since isAncestorOf does not count a widget as its own ancestor.
std::shared_ptr<DownloadNode> DownloadedViewCtrl::findDownloadedNodebyView(const QWidget* view) const
{
    if (!view) {
        return nullptr;
    }
    for (const auto& node : m_downloadedNodeArr) {
        const auto row = std::dynamic_pointer_cast<DownloadedItemViewCtrl>(node->downloadViewCtrl());
        if (row && row->view() && row->view()->isAncestorOf(view)) {
            return node;
        }
    }
    return nullptr;
}

std::shared_ptr<DownloadedItem> DownloadedViewCtrl::findDownloadedItem(int32_t downloadID) const
{
    const auto node = findDownloadedNode(downloadID);
    return node ? node->downloadItem() : nullptr;
}

std::shared_ptr<DownloadedItem> DownloadedViewCtrl::findDownloadedItembyVideoPath(const QString& path) const
{
    const auto node = findDownloadedNodebyVideoPath(path);
    return node ? node->downloadItem() : nullptr;
}

int64_t DownloadedViewCtrl::findDownloadedItemIndex(int32_t downloadID) const
{
    const DownloadNode::NodeList& nodes =
        m_displayNodeArr.size() == m_downloadedNodeArr.size() ? m_displayNodeArr : m_downloadedNodeArr;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i)->downloadItem() && nodes.at(i)->downloadItem()->downloadID() == downloadID) {
            return i;
        }
    }
    return -1;
}

// The first record with this page address decides. An empty result means either no such record or
// one whose file is no longer on disk.
QString DownloadedViewCtrl::isUrlDownloaded(const QString& pageURL) const
{
    for (const auto& node : m_downloadedNodeArr) {
        const auto& record = node->downloadItem();
        if (record && record->pageURL() == pageURL) {
            return QFileInfo::exists(record->filePath()) ? record->filePath() : QString();
        }
    }
    return QString();
}

// Looks through the displayed rows only, so an item hidden by the search or inside a closed
// playlist gives false.
bool DownloadedViewCtrl::seleteDownloadItemByUrl(const QString& pageURL)
{
    for (qsizetype row = 0; row < m_displayNodeArr.size(); ++row) {
        if (m_displayNodeArr.at(row)->pageURL() == pageURL) {
            if (m_tableView) {
                m_tableView->selectRowIndexes({int(row)}, false);
                m_tableView->scrollTo(m_tableView->model()->index(int(row), 0));
            }
            return true;
        }
    }
    return false;
}

// Counts all members of the playlist, whatever the search hides; an unknown ID gives 0.
uint64_t DownloadedViewCtrl::getPlaylistCountByID(const QString& playlistID) const
{
    for (const auto& group : m_playlistNodeArray) {
        if (group->playlistID() == playlistID) {
            return uint64_t(group->childrenNode().size());
        }
    }
    return 0;
}

// Row numbers from the table may be out of date or -1; anything outside the current rows gives
// null, so callers check the node and not the index.
std::shared_ptr<DownloadNode> DownloadedViewCtrl::shownNodeAt(int64_t index) const
{
    return index >= 0 && index < m_displayNodeArr.size() ? m_displayNodeArr.at(qsizetype(index)) : nullptr;
}

int64_t DownloadedViewCtrl::indexOfShown(const DownloadNode* node) const
{
    for (qsizetype i = 0; i < m_displayNodeArr.size(); ++i) {
        if (m_displayNodeArr.at(i).get() == node) {
            return i;
        }
    }
    return -1;
}

// Returns only the nodes of the selected rows. A closed playlist's header comes back alone;
// collapsedMembers supplies the rest.
DownloadNode::NodeList DownloadedViewCtrl::selectedNodes() const
{
    DownloadNode::NodeList nodes;
    if (!m_tableView) {
        return nodes;
    }
    for (const int row : m_tableView->selectedRowIndexes()) {
        if (auto node = shownNodeAt(row)) {
            nodes.append(std::move(node));
        }
    }
    return nodes;
}

// The members a closed header stands for, without the header: with A as header of A, B and C it
// returns B and C. An open group returns nothing, as its members have rows of their own. Members
// hidden by the search are not included.
DownloadNode::NodeList DownloadedViewCtrl::collapsedMembers(const std::shared_ptr<DownloadNode>& node)
{
    const auto group = node ? node->parentNode() : nullptr;
    if (!group || !node->isPlaylistNode() || group->isExtend()) {
        return {};
    }
    return group->displayNodeArray();
}

// Takes the nodes out of the full list, the displayed rows and their groups, and detaches their
// row widgets. It neither deletes records from the store nor reloads the table; both are left to
// the caller.
void DownloadedViewCtrl::removeNodes(const DownloadNode::NodeList& nodes)
{
    // The shared hover views go back to the list before their rows go.
    MediaListActions::takeBackActionView(m_downloadedActionViewCtrl);
    MediaListActions::takeBackPlayButton(m_playButton);
    {
        QMutexLocker lock(&m_nodeLock);
        for (const auto& node : nodes) {
            m_downloadedNodeArr.removeAll(node);
        }
    }
    for (const auto& node : nodes) {
        m_displayNodeArr.removeAll(node);
        if (const auto group = node->parentNode()) {
            group->removeChildrenNode(node);
            group->displayNodeArray().removeAll(node);
        }
        // Hidden before losing its parent, as a visible widget without one would be a window of
        // its own.
        if (const auto row = std::dynamic_pointer_cast<DownloadedItemViewCtrl>(node->downloadViewCtrl())) {
            if (row->view()) {
                row->view()->hide();
                row->view()->setParent(nullptr);
            }
        }
    }
    // A row may be asking for its own removal (its delete button): let it go once that call returned.
    QTimer::singleShot(0, this, [keep = nodes] { (void)keep; });
}

// ---- table

int DownloadedViewCtrl::numberOfRowsInTableView(DownloadTableView*)
{
    // Starts a new window of placed rows at each reload; tableViewViewForRow then asks it which
    // rows get a widget.
    m_rowWindow.begin(m_tableView);
    return int(m_displayNodeArr.size());
}

QWidget* DownloadedViewCtrl::tableViewViewForRow(DownloadTableView* table, int row)
{
    // Rows outside the window get no widget, so a long list does not build a controller for every
    // record. Scrolling brings them in through placeRowWidgets.
    if (!m_rowWindow.isPlaced(table, row)) {
        return nullptr;
    }
    const auto node = shownNodeAt(row);
    DownloadedItemViewCtrl* rowCtrl = rowFor(node);
    if (!rowCtrl) {
        return nullptr;
    }
    // Set at each request, since the same node can be a header after one rebuild and a plain
    // member after the next.
    if (!node->playlistID().isEmpty()) {
        if (node->isPlaylistNode()) {
            rowCtrl->displayWithPlaylistNode();
        } else {
            rowCtrl->displayViewNormalNode();
        }
    }
    rowCtrl->setShowFileButtonPoint();
    return rowCtrl->view();
}

int DownloadedViewCtrl::tableViewHeightOfRow(DownloadTableView*, int row)
{
    const auto node = shownNodeAt(row);
    // Only a playlist's header has the taller row; members below it and single items share the
    // normal height.
    return node && node->isPlaylistNode() ? kPlaylistRowHeight : kRowHeight;
}

// Called at every scroll step, so the table is reloaded only when the row window says the placed
// rows no longer suffice.
void DownloadedViewCtrl::placeRowWidgets()
{
    if (m_rowWindow.needsReload(m_tableView)) {
        m_tableView->reloadData();
    }
}

QRect DownloadedViewCtrl::pageWindowFrame() const
{
    return m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
}

bool DownloadedViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (m_view && watched == m_view.data()) {
            layoutIntroduceView();
        } else if (m_tableView && watched == m_tableView->viewport()) {
            // Reloaded on the next turn of the event loop, once the resize has been handled. The
            // table is checked again because it may be gone by then.
            QTimer::singleShot(0, this, [this] {
                if (m_tableView) {
                    m_tableView->reloadData();
                }
            });
        }
    }
    // The filter only watches: the event goes on to the widget as usual.
    return QObject::eventFilter(watched, event);
}
