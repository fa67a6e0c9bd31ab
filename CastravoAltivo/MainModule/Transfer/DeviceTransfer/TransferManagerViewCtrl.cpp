// The transfer task list: its view, the rows over the device's list, imports, drops, thumbnails,
// transfer runs and the table.
#include "MainModule/Transfer/DeviceTransfer/TransferManagerViewCtrl.h"

#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/DataLayer/TransferDataItem.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferTaskManager.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/ThumbnailCenter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMutexLocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Modes for MediaLoaderCtr: the first goes with paths or infos handed over by the caller, the
// second with none, when the user picks the files.
constexpr int32_t kLoadGivenPaths = 0;
constexpr int32_t kLoadOpenPanel = 1;

void setLabelColor(QLabel* label, const ThemeColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.color());
    label->setPalette(palette);
}

QLabel* guideLabel(QWidget* parent, const QString& text, int pointSize)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The local files of a drop, cleaned, in order.
QStringList droppedPaths(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            paths << QDir::cleanPath(url.toLocalFile());
        }
    }
    return paths;
}

// Keeps the paths whose suffix is in the table of loadable types. The table has to be filled
// before it is read, hence the call ahead of the loop. Only the part after the last dot counts, so
// "a.b.mp4" is judged by "mp4", and the name alone decides; the file is not opened.
QStringList loadablePaths(const QStringList& paths)
{
    MediaLoaderCtr::initializeTypeArrays();
    QStringList loadable;
    for (const QString& path : paths) {
        if (g_TypeArray.contains(QFileInfo(path).suffix())) {
            loadable << path;
        }
    }
    return loadable;
}

} // namespace

// Starts with an empty list of its own; addTransferItem replaces it with the list of the device
// being shown. No widget is made here, so notifications can arrive before view() has been called,
// and their handlers have to cope with that.
TransferManagerViewCtrl::TransferManagerViewCtrl(QObject* parent)
    : QObject(parent), m_displayItemArray(std::make_shared<TransferDataItemList>()),
      m_transferTaskManager(std::make_shared<TransferTaskManager>())
{
    m_services.revealFile = [](const QString& path) { CommonFunUI::showFileInFinder(path); };
    m_services.play = &MediaPlayerWinCtrl::playFromList;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kDeleteNotification, [this](const Notification& note) {
        // Runs at once when the notification is posted on this object's thread and is queued to it
        // otherwise. The sender is copied into the call because the notification itself may be
        // gone by then.
        QMetaObject::invokeMethod(this, [this, sender = note.object] { deleteItemWithKeyDown(sender); });
    });
    // The Space bar means nothing here.
    center.addObserver(this, kSpaceDownNotification, [](const Notification&) {});
    center.addObserver(this, kAppThemeDidChange,
                       [this](const Notification&) { QMetaObject::invokeMethod(this, [this] { theme(); }); });
}

// First withdraws this object from everything that could still call it: notifications, the player,
// the thumbnail centre, the loader, the menu and the table. Only then do the rows and widgets go,
// so no callback reaches a half-destroyed list.
TransferManagerViewCtrl::~TransferManagerViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    MediaPlayerWinCtrl::forgetList(this);
    ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
    if (m_mediaLoaderCtrl) {
        m_mediaLoaderCtrl->setDelegate(nullptr);
    }
    if (m_menu) {
        m_menu->setDelegate(nullptr);
    }
    if (m_tableview) {
        m_tableview->setDataSource(nullptr);
        m_tableview->setMouseListener(nullptr);
    }
    // The shown rows go with the list, here on the GUI thread: a node may outlive it in a report
    // still queued, and a row widget must not end there (at the application's end, in Qt's own
    // clean-up of the queue). The records stay with their device.
    for (const auto& node : nodes()) {
        // The row controller may have other holders, so its pointer to this object is cleared
        // before the node lets go of it.
        if (DownloadedItemViewCtrl* row = rowFor(node)) {
            row->setDelegate(nullptr);
        }
        node->setDownloadViewCtrl(nullptr);
    }
    // The play button was made without a parent, so it is deleted by name; if a row took it along,
    // the guarded pointer is already null and the delete does nothing.
    delete m_playButton.data();
    delete m_view.data();
}

// An empty revealFile keeps the one set so far, while the other members are taken as given.
// askMissingFile and showTimeScheduler may be left empty, since their callers fall back to the
// built-in dialog and scheduler.
void TransferManagerViewCtrl::setServices(TransferListServices services)
{
    if (!services.revealFile) {
        services.revealFile = m_services.revealFile;
    }
    m_services = std::move(services);
}

// Builds the page on first use. The order matters: the menu is attached to the table made by
// buildView, and theme() also colours the action bar, which must exist by then. The closing
// refresh shows rows that were added while there was no view.
QWidget* TransferManagerViewCtrl::view()
{
    if (!m_view) {
        buildView();
        m_downloadedActionViewCtrl = new DownloadedActionViewCtrl(this);
        m_downloadedActionViewCtrl->setBTransfer(true);
        setMenuLocalized();
        theme();
        refreshTransferTableView();
    }
    return m_view;
}

void TransferManagerViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("TransferManagerView"));
    m_view->resize(900, 520);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tableview = new DownloadTableView(m_view);
    m_tableview->setDataSource(this);
    m_tableview->setMouseListener(this);
    m_tableview->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Drops land on the viewport, and this object is no widget, so it receives them through the
    // event filter installed on the next line.
    m_tableview->viewport()->setAcceptDrops(true);
    m_tableview->viewport()->installEventFilter(this);
    layout->addWidget(m_tableview, 1);

    m_bottomBox = new BackgroundView(m_view);
    m_bottomBox->setFixedHeight(kBottomBarHeight);
    auto* bar = new QHBoxLayout(m_bottomBox);
    bar->setContentsMargins(16, 6, 16, 6);
    m_btnTimeSchedule = new MGHoverButton(m_bottomBox);
    m_btnTimeSchedule->setFixedSize(24, 24);
    connect(m_btnTimeSchedule, &QAbstractButton::clicked, this, [this] { clickTimeShedule(); });
    bar->addWidget(m_btnTimeSchedule);
    bar->addStretch(1);
    m_btnTranferAll = new MGHoverButton(m_bottomBox);
    m_btnTranferAll->setText(localized("Transfer All"));
    m_btnTranferAll->setFixedSize(130, 30);
    connect(m_btnTranferAll, &QAbstractButton::clicked, this, [this] { transferAll(); });
    bar->addWidget(m_btnTranferAll);
    layout->addWidget(m_bottomBox);

    // The guide over the empty list.
    m_viewDeviceStart = new BackgroundView(m_view);
    auto* guide = new QVBoxLayout(m_viewDeviceStart);
    guide->addStretch(2);
    m_lblTransferSummary = guideLabel(m_viewDeviceStart, localized("Two Ways to Transfer Files"), 25);
    guide->addWidget(m_lblTransferSummary);
    guide->addSpacing(30);
    auto* ways = new QHBoxLayout;
    // Builds one column of icon above text. The label pointers are taken by reference, so the call
    // fills the members that theme() later gives a picture and a colour.
    const auto way = [this, ways](QLabel*& icon, QLabel*& text, const char* words) {
        auto* column = new QVBoxLayout;
        icon = new QLabel(m_viewDeviceStart);
        icon->setAlignment(Qt::AlignCenter);
        text = guideLabel(m_viewDeviceStart, localized(words), 14);
        column->addWidget(icon);
        column->addWidget(text);
        ways->addLayout(column);
    };
    ways->addStretch(1);
    way(m_imgvAddLocalIcon, m_lblAddLocalSubtitle, "Click 'Add Files' or darg and drop to add files");
    ways->addSpacing(60);
    way(m_imgvAddDownloadIcon, m_lblAddDownloadSubtitle, "Transfer the converted/downloaded files");
    ways->addStretch(1);
    guide->addLayout(ways);
    guide->addStretch(3);
    m_viewDeviceStart->installEventFilter(this);
    // Lets eventFilter see the page being resized, which is when the guide needs a new size.
    m_view->installEventFilter(this);

    // Has no parent yet, because it moves into whichever row the mouse is over.
    m_playButton = new MGHoverButton;
    m_playButton->hide();
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { playButtonClick(); });
}

void TransferManagerViewCtrl::theme()
{
    // A theme change may be announced before the page is built; view() calls this again once the
    // widgets exist.
    if (!m_view) {
        return;
    }
    m_btnTranferAll->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_btnTimeSchedule->setImageName(QStringLiteral("MainSlice"));
    m_btnTimeSchedule->setDrawMode(0);
    m_btnTimeSchedule->setNormalSliceName(QStringLiteral("Slice-picture-188_"));
    m_btnTimeSchedule->setHoverSliceName(QStringLiteral("Slice-picture-190_"));
    m_btnTimeSchedule->setDownSliceName(QStringLiteral("Slice-picture-192_"));
    m_playButton->setImageName(QStringLiteral("MainSlice"));
    m_playButton->setIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setHoverIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setDownIconSliceName(QStringLiteral("Slice-picture-334_"));
    m_imgvAddLocalIcon->setPixmap(
        QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-24_"))));
    m_imgvAddDownloadIcon->setPixmap(
        QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-26_"))));
    QPalette palette = m_tableview->palette();
    palette.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().color());
    m_tableview->setPalette(palette);
    m_viewDeviceStart->setBackgroundColor(ThemeColor::tableViewcommon_Color());
    // The cast holds because buildView is where the bottom box is made, and it makes a
    // BackgroundView.
    auto* bottom = static_cast<BackgroundView*>(m_bottomBox);
    bottom->setBackgroundColor(ThemeColor::darkerBoxContentColor());
    bottom->setBoundsLineColor(ThemeColor::splitterLineColor(), true);
    for (QLabel* label : {m_lblTransferSummary, m_lblAddLocalSubtitle, m_lblAddDownloadSubtitle}) {
        setLabelColor(label, ThemeColor::commonTextColor());
    }
    if (m_downloadedActionViewCtrl) {
        m_downloadedActionViewCtrl->theme();
    }
}

// ---- rows

std::shared_ptr<TransferDataItem> TransferManagerViewCtrl::dataOf(const std::shared_ptr<DownloadNode>& node)
{
    // Null for a null node and for a record of another type; callers skip such rows.
    return node ? std::dynamic_pointer_cast<TransferDataItem>(node->downloadItem()) : nullptr;
}

// The controller belongs to the node, so the pointer is good only as long as the node keeps it. It
// is null once the node's controller has been cleared.
DownloadedItemViewCtrl* TransferManagerViewCtrl::rowFor(const std::shared_ptr<DownloadNode>& node) const
{
    return node ? dynamic_cast<DownloadedItemViewCtrl*>(node->downloadViewCtrl().get()) : nullptr;
}

// A copy taken under the lock. Callers can loop over it while they change the list or call methods
// that lock the same mutex, and the shared pointers keep the nodes alive meanwhile.
DownloadNode::NodeList TransferManagerViewCtrl::nodes() const
{
    QMutexLocker lock(&m_displayItemArray->mutex);
    return m_displayItemArray->items;
}

// Null for an index outside the list, including the -1 that stands for "no row" here.
std::shared_ptr<DownloadNode> TransferManagerViewCtrl::nodeAt(int64_t index) const
{
    QMutexLocker lock(&m_displayItemArray->mutex);
    const auto& items = m_displayItemArray->items;
    return index >= 0 && index < items.size() ? items.at(qsizetype(index)) : nullptr;
}

// Compares by identity, not by path, and gives -1 when the node is not listed.
int64_t TransferManagerViewCtrl::indexOfNode(const DownloadNode* node) const
{
    QMutexLocker lock(&m_displayItemArray->mutex);
    const auto& items = m_displayItemArray->items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).get() == node) {
            return i;
        }
    }
    return -1;
}

// Paths are compared as plain strings. A path is listed once at most through addTransferItem, so
// the first match is the only one.
std::shared_ptr<DownloadNode> TransferManagerViewCtrl::findDownloadNodeWithPath(const QString& path) const
{
    for (const auto& node : nodes()) {
        if (node->downloadItem() && node->downloadItem()->filePath() == path) {
            return node;
        }
    }
    return nullptr;
}

// Shows the device's own list, then adds the records to it. A null device, or the one already
// shown, keeps the current list.
void TransferManagerViewCtrl::addTransferItem(const QList<std::shared_ptr<DownloadedItem>>& records,
                                              const std::shared_ptr<QVMobileDeviceItem>& device)
{
    if (device && device != m_deviceItem) {
        // The old rows are detached while m_displayItemArray still points to the old list; after
        // the switch nodes() would give the new device's rows, and the old widgets would stay in
        // the table.
        takeBackActionView();
        takeBackPlayButton();
        for (const auto& node : nodes()) {
            if (DownloadedItemViewCtrl* row = rowFor(node); row && row->view()) {
                row->view()->hide();
                row->view()->setParent(nullptr);
            }
        }
        m_deviceItem = device;
        // Shared with the device, not copied: rows added or removed here change the device's list,
        // which is why they are back when the device is shown again.
        m_displayItemArray = device->tranferArray();
        if (m_tableview) {
            m_tableview->reloadData();
        }
        startShowTransferView();
    }
    addTransferItem(records, false);
    refreshTransferTableView();
}

// Adds a row for each record whose file exists and whose path is not listed yet; a path that
// occurs twice among the records is added once. The table is not reloaded here, so callers refresh
// it afterwards.
void TransferManagerViewCtrl::addTransferItem(const QList<std::shared_ptr<DownloadedItem>>& records, bool isImport)
{
    for (const auto& record : records) {
        const QString path = record ? record->filePath() : QString();
        // A vanished file is never listed, so it is never sent.
        if (path.isEmpty() || !QFileInfo::exists(path) || findDownloadNodeWithPath(path)) {
            continue;
        }
        GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
            kTransferCollectCategory, kTransferFormatAction, QFileInfo(path).suffix(), QString());
        // The row gets a TransferDataItem of its own, built from the record. dataOf looks for this
        // type, and without it the row could not be sent.
        auto data = std::make_shared<TransferDataItem>(*record);
        auto node = std::make_shared<DownloadNode>(data);
        auto row = std::make_shared<DownloadedItemViewCtrl>(node);
        row->setDisplayType(DownloadedItemDisplayTransfer);
        // Rows offer cancelling except when the device runs iOS; startShowTransferView sets the
        // same flag again after a device switch.
        row->setIsTaskNeedCancle(!m_isIOSDevice);
        row->setDelegate(this);
        node->setDownloadViewCtrl(row);
        {
            // Locked for the insert alone, because findDownloadNodeWithPath above takes the same
            // mutex.
            QMutexLocker lock(&m_displayItemArray->mutex);
            // Each record goes to the top, so records a, b, c end up as c, b, a above the older
            // rows.
            m_displayItemArray->items.insert(0, node);
        }
        // A stored thumbnail path may be empty or point to a file that is gone; both are replaced
        // before the row is drawn.
        if (data->thumbnailPath().isEmpty() || !QFileInfo::exists(data->thumbnailPath())) {
            data->setThumbnailPath(ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(path, -1, -1));
        }
        row->displayViewCtroller(data);
    }
    IM_Logger::share().logInfo("addTransferItem: %d records%s", int(records.size()), isImport ? " (import)" : "");
}

// Puts the rows of the list just switched to back to "not sent". Clearing the transfer item
// matters as much as the status, because transferItemToDevices skips a row that still has one.
void TransferManagerViewCtrl::startShowTransferView()
{
    m_isIOSDevice = m_deviceItem && m_deviceItem->platform() == DevicePlatformIOS;
    for (const auto& node : nodes()) {
        DownloadedItemViewCtrl* row = rowFor(node);
        if (row) {
            row->setIsTaskNeedCancle(!m_isIOSDevice);
        }
        const auto data = dataOf(node);
        if (data && data->taskStatus() != DownloadedItemTaskStatusNone) {
            data->setTaskStatus(DownloadedItemTaskStatusNone);
            data->setTransferItem(nullptr);
            if (row) {
                row->displayViewCtroller(data);
            }
        }
    }
}

void TransferManagerViewCtrl::onDeviceDisConnect()
{
    // Stops the runs and empties the queue; the rows stay listed.
    m_transferTaskManager->stopAllItem();
}

bool TransferManagerViewCtrl::hasTransferTask() const
{
    for (const auto& node : nodes()) {
        const auto data = node->downloadItem();
        // A row without a record counts as 0, which is none of the three statuses that mean a
        // transfer is pending.
        const uint64_t status = data ? data->taskStatus() : 0;
        if (status == 1 || status == 2 || status == 3) {
            return true;
        }
    }
    return false;
}

void TransferManagerViewCtrl::refreshTransferTableView()
{
    // Without a page there is nothing to redraw; the list itself is already up to date, and view()
    // refreshes at its end.
    if (!m_view) {
        return;
    }
    m_tableview->reloadData();
    layoutGuide();
}

void TransferManagerViewCtrl::layoutGuide()
{
    if (!m_view) {
        return;
    }
    const bool empty = nodes().isEmpty();
    // Covers the page down to the bottom bar, so the buttons there stay usable. The lower bound of
    // 0 is for a page lower than the bar.
    m_viewDeviceStart->setGeometry(0, 0, m_view->width(), std::max(0, m_view->height() - kBottomBarHeight));
    m_viewDeviceStart->setVisible(empty);
    m_viewDeviceStart->raise();
}

// ---- transfer runs

void TransferManagerViewCtrl::transferItemToDevices(const DownloadNode::NodeList& list)
{
    // Gathers the rows that go into this run. The others are passed over one by one, so a single
    // bad row does not hold up the rest.
    QList<std::shared_ptr<TransferItemSource>> taken;
    for (const auto& node : list) {
        const auto data = dataOf(node);
        // A row with a transfer item has been sent or is on its way, and sending it twice is
        // avoided here. It can be sent again once taskItemWillDelete or startShowTransferView has
        // cleared the item.
        if (!data || data->transferItem()) {
            continue;
        }
        // A file that went since it was listed is never sent; asked about when it is the only one.
        if (!QFileInfo::exists(data->filePath())) {
            if (list.size() == 1) {
                checkSelectedFilesExist(node);
            }
            continue;
        }
        taken << data;
        // The node is hooked up and the row marked as waiting before the task exists. Done after
        // the start, the waiting status could overwrite one already reported by the worker.
        data->addDelegate(node);
        data->setTaskStatus(DownloadedItemTaskStatusWaiting);
        if (DownloadedItemViewCtrl* row = rowFor(node)) {
            row->displayViewCtroller(data);
        }
    }
    // Also an empty run: it ends at once and lets the next one start.
    auto task = std::make_shared<TransferMediaTask>();
    task->setDestDevice(m_deviceItem ? m_deviceItem->mobileDevice() : nullptr);
    task->addWithTransferItemArray(taken);
    // Added before it is started, since startTask refuses an unlisted task and addItem sets the
    // completion that keeps the queue moving. If another run is unfinished, startTask does nothing
    // and this one starts when its turn comes.
    m_transferTaskManager->addItem(task);
    m_transferTaskManager->startTask(task);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::transferSeleteItem()
{
    const DownloadNode::NodeList selected = selectedNodes();
    if (!selected.isEmpty()) {
        transferItemToDevices(selected);
    }
}

void TransferManagerViewCtrl::transferAll()
{
    const DownloadNode::NodeList all = nodes();
    if (all.isEmpty()) {
        return;
    }
    transferItemToDevices(all);
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        kTransferCollectCategory, kTransferAllStartAction, QString(), QString());
}

void TransferManagerViewCtrl::downloadedItemStartTransfer(const std::shared_ptr<DownloadNode>& node)
{
    if (node) {
        // A list of one, so a vanished file leads to the question instead of being passed over
        // silently.
        transferItemToDevices({node});
    }
}

// Cancels the transfer but keeps the row. Its item is stopped first, then status and item are
// cleared, so the row can be sent again.
void TransferManagerViewCtrl::taskItemWillDelete(const std::shared_ptr<DownloadNode>& node)
{
    const auto data = dataOf(node);
    if (!data) {
        return;
    }
    if (const auto item = data->transferItem()) {
        item->stopTransfer();
    }
    data->setTaskStatus(DownloadedItemTaskStatusNone);
    data->setTransferItem(nullptr);
    if (DownloadedItemViewCtrl* row = rowFor(node)) {
        row->displayViewCtroller(data);
    }
}

// ---- imports

MediaLoaderCtr* TransferManagerViewCtrl::mediaLoader()
{
    // Made on first use and kept for later imports. It holds this object as its delegate, which
    // the destructor clears.
    if (!m_mediaLoaderCtrl) {
        m_mediaLoaderCtrl = std::make_unique<MediaLoaderCtr>();
        m_mediaLoaderCtrl->setDelegate(this);
    }
    return m_mediaLoaderCtrl.get();
}

void TransferManagerViewCtrl::importFile()
{
    // Set before the panel opens. The chosen files come back through importFileDidEnd.
    mediaLoader()->setAllowAvchd(false);
    mediaLoader()->runSheetForWindow(ApplicationAppMainWindow::applicationMainWindow(), kLoadOpenPanel);
}

void TransferManagerViewCtrl::loadMediaFromMediaBrowers(const QStringList& paths)
{
    mediaLoader()->runSheetForWindow(ApplicationAppMainWindow::applicationMainWindow(), kLoadGivenPaths, paths);
}

void TransferManagerViewCtrl::loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos)
{
    mediaLoader()->runSheetForWindow(ApplicationAppMainWindow::applicationMainWindow(), kLoadGivenPaths, infos);
}

void TransferManagerViewCtrl::mediaLoaderDidStartLoad(MediaLoaderCtr*, const QStringList& files)
{
    IM_Logger::share().logInfo("mediaLoaderDidStartLoad:%s", qUtf8Printable(LoggedValue::capped(files.join(u','))));
    for (const QString& file : files) {
        // Asked for as soon as loading starts, to gain time. An answer that comes before the row
        // exists finds no node and is dropped; addTransferItem then picks the thumbnail itself.
        ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(file, this, ThumbnailCenter::kDefaultSize);
    }
}

// Turns the loaded media into records and adds them to the list shown now. Entries without media,
// without a path or with a vanished file are left out.
void TransferManagerViewCtrl::importFileDidEnd(MediaLoaderCtr*, const QVariantList& result, const QVariantList&)
{
    QList<std::shared_ptr<DownloadedItem>> records;
    for (const QVariant& value : result) {
        const auto item = value.value<std::shared_ptr<IM_MediaItem>>();
        if (!item || item->mediaPath().isEmpty() || !QFileInfo::exists(item->mediaPath())) {
            continue;
        }
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(item->mediaPath());
        // Length, resolution and bitrate are filled in only as far as the loader knows them; a
        // file without them is still listed.
        if (const auto program = item->programInfo()) {
            record->setTime(program->mediaLength);
            // Only the first video stream counts. The pointer is null when there is none, as with
            // a pure audio file, and resolution and bitrate then stay unset.
            if (const VideoStreamInfo* video = program->videoStreamInfos.itemAtIndex(0)) {
                // The size is passed on as text, for example "1920*1080" for a width of 1920 and a
                // height of 1080.
                record->setResolution(GolobFun::covertStringToResolution(
                    QStringLiteral("%1*%2").arg(video->videoSrcInfo.width).arg(video->videoSrcInfo.height)));
                record->setVideoBitrate(int32_t(video->bitRate));
            }
        }
        record->setThumbnailPath(item->thumbnailPath());
        record->setStatus(0);
        record->setVideoSize(getFileSize(item->mediaPath()));
        record->setAddDate(QDateTime::currentDateTime());
        records << record;
    }
    addTransferItem(records, true);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::onThumbnailEnd(const QString&, int64_t, int64_t)
{
    // Answers come with their media path (onThumbnailEndForMedia).
}

// Finds the row by its media path, since the list may have changed between request and answer; a
// row removed meanwhile is ignored.
void TransferManagerViewCtrl::onThumbnailEndForMedia(const QString& mediaPath, const QString&, int64_t, int64_t)
{
    const auto node = findDownloadNodeWithPath(mediaPath);
    if (!node) {
        return;
    }
    // The centre is asked for its current pick, and the path in the answer is not used. An empty
    // pick leaves the row's thumbnail as it was.
    const QString picked = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, -1, -1);
    if (!picked.isEmpty()) {
        node->downloadItem()->setThumbnailPath(picked);
        if (DownloadedItemViewCtrl* row = rowFor(node)) {
            row->displayViewCtroller(node->downloadItem());
        }
    }
}

// Refuses drops while a modal dialog or a sheet is open, as the import would open a sheet of its
// own. One loadable file is enough: with one video and two text files the drop is taken, and
// acceptDrop passes on the video alone.
bool TransferManagerViewCtrl::validateDrop(const QMimeData& data) const
{
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (QApplication::activeModalWidget() || WindowCommon::hasAttachedSheet(window) || !data.hasUrls()) {
        return false;
    }
    return !loadablePaths(droppedPaths(data)).isEmpty();
}

bool TransferManagerViewCtrl::acceptDrop(const QMimeData& data)
{
    const QStringList paths = loadablePaths(droppedPaths(data));
    if (!paths.isEmpty()) {
        loadMediaFromMediaBrowers(paths);
    }
    return true;
}

// ---- table

int TransferManagerViewCtrl::numberOfRowsInTableView(DownloadTableView*)
{
    QMutexLocker lock(&m_displayItemArray->mutex);
    return int(m_displayItemArray->items.size());
}

QWidget* TransferManagerViewCtrl::tableViewViewForRow(DownloadTableView*, int row)
{
    // The row number may be out of date by the time the table asks; nodeAt and rowFor pass the
    // null on, and the table gets no widget.
    DownloadedItemViewCtrl* rowCtrl = rowFor(nodeAt(row));
    return rowCtrl ? rowCtrl->view() : nullptr;
}

int TransferManagerViewCtrl::tableViewHeightOfRow(DownloadTableView*, int)
{
    return kRowHeight;
}

void TransferManagerViewCtrl::takeBackActionView()
{
    MediaListActions::takeBackActionView(m_downloadedActionViewCtrl);
}

void TransferManagerViewCtrl::takeBackPlayButton()
{
    MediaListActions::takeBackPlayButton(m_playButton);
}

// Moves the shared action bar and play button into the row under the mouse. Outside the rows, or
// without a table, the index is -1, no row is found and both are taken back.
void TransferManagerViewCtrl::tableViewMouseMoved(DownloadTableView* table, const QPointF& position)
{
    const auto node = nodeAt(table ? table->rowAtPoint(position) : -1);
    DownloadedItemViewCtrl* row = rowFor(node);
    if (!row || !row->view() || !m_downloadedActionViewCtrl) {
        takeBackActionView();
        takeBackPlayButton();
        return;
    }
    QWidget* bar = m_downloadedActionViewCtrl->view();
    // Called for every mouse move, so the bar is moved only when it is not in this row already;
    // otherwise it would be taken out and put back all the time.
    if (bar && bar->parentWidget() != row->view()) {
        takeBackActionView();
        m_downloadedActionViewCtrl->displayWithConverter();
        row->addActionView(m_downloadedActionViewCtrl);
    }
    // Tested by ancestry and not by direct parent, because the row may put the button deeper
    // inside its view.
    if (m_playButton && !row->view()->isAncestorOf(m_playButton)) {
        row->addPlayBtn(m_playButton);
    }
}

void TransferManagerViewCtrl::tableViewMouseExited(DownloadTableView*)
{
    // The play button stays where it is; the next move outside the rows, a removal or a change of
    // device takes it back.
    takeBackActionView();
}

// Handles drags over the table's viewport and resizing of the page. Returning true for the drag
// events keeps them from the table's own handling; everything else goes on to the base class.
bool TransferManagerViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (m_tableview && watched == m_tableview->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both cases, because QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData() && validateDrop(*drag->mimeData())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Checked again at the drop, since a dialog may have opened after the last move was
            // accepted.
            if (drop->mimeData() && validateDrop(*drop->mimeData())) {
                acceptDrop(*drop->mimeData());
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            }
            return true;
        }
        default:
            break;
        }
    }
    if (event->type() == QEvent::Resize && (watched == m_view.data())) {
        // The event is not consumed, so the page's layout still gets it; the guide is resized here
        // because it is in no layout.
        layoutGuide();
    }
    return QObject::eventFilter(watched, event);
}
