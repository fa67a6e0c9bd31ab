// The converted list: its records and file, the probe queue, thumbnails, search and the table.
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Convert/Convertered/ConverteredConstants.h"
#include "MainModule/Download/Downloaded/MediaListFiles.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVLoadingInfo.h"
#include "Questrel/ThumbnailCenter.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Serialises reading and writing the list file ("QVZRKLoadFinishItem").
QMutex& finishItemLock()
{
    // One lock for every controller in the process. QMutex is not recursive, so saveFinishItem
    // must not be called from within loadFinishItem or the other way round.
    static QMutex lock;
    return lock;
}

} // namespace

// Only prepares what works without widgets; the view is built on the first call of view(). The
// record classes are registered here, ahead of the first read of the list file.
ConverteredViewCtrl::ConverteredViewCtrl(QObject* parent)
    : QObject(parent), m_finishedPlistPath(defaultFinishedPlistPath())
{
    DownloadedItem::registerKeyedClasses();
    m_services.revealFile = [](const QString& path) { CommonFunUI::showFileInFinder(path); };
    NotificationCenter::defaultCenter().addObserver(this, kDeleteNotification, [this](const Notification& note) {
        // Runs at once if the notification is posted on this object's thread and is queued to that
        // thread otherwise, so widgets are not touched from elsewhere. The sender is copied
        // because the notification may be gone by then.
        QMetaObject::invokeMethod(this, [this, sender = note.object] { deleteItemWithKeyDown(sender); });
    });
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        QMetaObject::invokeMethod(this, [this] { theme(); });
    });
}

// First cuts off everything that could still call back into this object (notifications,
// thumbnails, the pending probe, the menu and the table), then deletes the widgets.
ConverteredViewCtrl::~ConverteredViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
    // 0 means no probe is pending. A pending one holds a completion that captures this object, so
    // it has to be withdrawn.
    if (m_loadRequest != 0) {
        MediaLoadQueue::share().withdraw(m_loadRequest);
    }
    if (m_menu) {
        m_menu->setDelegate(nullptr);
    }
    if (m_tableview) {
        m_tableview->setDataSource(nullptr);
        m_tableview->setMouseListener(nullptr);
    }
    // The button has no parent while it is not placed in a row, so it needs its own delete.
    // Deleting it before the view also takes it out of any row, and the view does not delete it a
    // second time.
    delete m_playButton.data();
    delete m_view.data();
}

QString ConverteredViewCtrl::defaultFinishedPlistPath()
{
    return DataBaseManager::workFolder() + QLatin1Char('/') + kConverterFinishItemFileName;
}

// Empty revealFile and confirmDelete entries keep the current ones. The play entry is taken as
// given, and playWillStart does nothing with an empty one.
void ConverteredViewCtrl::setServices(ConverteredListServices services)
{
    if (!services.revealFile) {
        services.revealFile = m_services.revealFile;
    }
    if (!services.confirmDelete) {
        services.confirmDelete = m_services.confirmDelete;
    }
    m_services = std::move(services);
}

// Builds the page on first use, in a fixed order: the widgets, the list, the hover actions, the
// menu, the colours, then the first fill of the table. theme() and setMenuLocalized() use widgets
// made in buildView().
QWidget* ConverteredViewCtrl::view()
{
    if (!m_view) {
        buildView();
        // addConvertedMediaItem may have read the file already. Reading it again would replace the
        // entries in memory.
        if (!m_listLoaded) {
            loadFinishItem();
        }
        m_downloadedActionViewCtrl = new DownloadedActionViewCtrl(this);
        setMenuLocalized();
        theme();
        refreshConvertedTableView();
    }
    return m_view;
}

void ConverteredViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ConverteredView"));
    m_view->resize(900, 500);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableview = new DownloadTableView(m_view);
    m_tableview->setDataSource(this);
    m_tableview->setMouseListener(this);
    m_tableview->verticalHeader()->setDefaultSectionSize(kRowHeight);
    layout->addWidget(m_tableview);
    // Rows get their widgets near the visible part, so scrolling has to check whether further ones
    // are due.
    connect(m_tableview->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRowWidgets(); });
    // Two filters for two sizes: the viewport's resize reloads the rows, and the page's resize
    // stretches the empty view.
    m_tableview->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    // The empty view lies over the table and is not part of the layout, so layoutEmptyView() has
    // to size it.
    m_viewDeviceStart = new BackgroundView(m_view);
    auto* emptyLayout = new QVBoxLayout(m_viewDeviceStart);
    m_imgvAddLocalIcon = new QLabel(m_viewDeviceStart);
    m_imgvAddLocalIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_imgvAddLocalIcon);

    // Made without a parent because it moves from row to row; the destructor deletes it.
    m_playButton = new MGHoverButton;
    m_playButton->hide();
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { playButtonClick(); });
}

// A theme change can arrive before the page is built, when there is nothing to colour. The hover
// actions are made after buildView(), hence their own check.
void ConverteredViewCtrl::theme()
{
    if (!m_view) {
        return;
    }
    QPalette palette = m_tableview->palette();
    palette.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().color());
    m_tableview->setPalette(palette);
    m_viewDeviceStart->setBackgroundColor(ThemeColor::tableViewcommon_Color());
    m_playButton->setImageName(QStringLiteral("MainSlice"));
    m_playButton->setIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setHoverIconSliceName(QStringLiteral("Slice-picture-332_"));
    m_playButton->setDownIconSliceName(QStringLiteral("Slice-picture-334_"));
    m_imgvAddLocalIcon->setPixmap(
        QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-11_"))));
    if (m_downloadedActionViewCtrl) {
        m_downloadedActionViewCtrl->theme();
    }
}

void ConverteredViewCtrl::setStateInfoLable(QLabel* label)
{
    m_stateInfoLable = label;
}

// Disconnects the former field so that it no longer refreshes this list. With a null field the
// search text is empty, and the next refresh shows the full list.
void ConverteredViewCtrl::setSearchFeild(SearchField* field)
{
    if (m_searchFeild) {
        disconnect(m_searchFeild, nullptr, this, nullptr);
    }
    m_searchFeild = field;
    if (field) {
        connect(field, &SearchField::searchTextChanged, this, [this] { refreshConvertedTableView(); });
    }
}

void ConverteredViewCtrl::startShowConvertedView()
{
    refreshConvertedTableView();
}

// ---- the list file

std::shared_ptr<DownloadNode> ConverteredViewCtrl::makeNode(std::shared_ptr<DownloadedItem> record)
{
    return std::make_shared<DownloadNode>(std::move(record));
}

// Returns the entry's row controller and creates it on first use, so entries that are not scrolled
// to need none. The node owns the controller: the raw pointer is valid only as long as the node
// keeps it, and callers should not store it.
DownloadedItemViewCtrl* ConverteredViewCtrl::rowFor(const std::shared_ptr<DownloadNode>& node)
{
    if (!node) {
        return nullptr;
    }
    if (auto existing = std::dynamic_pointer_cast<DownloadedItemViewCtrl>(node->downloadViewCtrl())) {
        return existing.get();
    }
    auto row = std::make_shared<DownloadedItemViewCtrl>(node);
    row->setDisplayType(DownloadedItemDisplayConverted);
    row->setIsTaskNeedCancle(true);
    row->setDelegate(this);
    node->setDownloadViewCtrl(row);
    return row.get();
}

// Keeps the next id above every id seen. With the next id at 5, seeing 7 makes it 8, while seeing
// 3 leaves it at 5. The largest 32-bit value is left out because adding 1 would overflow.
void ConverteredViewCtrl::updateNextFileID(int32_t seen)
{
    if (seen >= m_nextFileID && seen < std::numeric_limits<int32_t>::max()) {
        m_nextFileID = seen + 1;
    }
}

// Fills the full list from the file and replaces what was in memory. The shown list is not
// touched, so a refresh has to follow.
void ConverteredViewCtrl::loadFinishItem()
{
    QMutexLocker lock(&finishItemLock());
    // Set before the read, so a missing or unreadable file also counts as loaded and later calls
    // do not try again.
    m_listLoaded = true;
    m_mediaItemArray.clear();
    QFile file(m_finishedPlistPath);
    if (!file.exists()) {
        return;
    }
    bool readable = file.open(QIODevice::ReadOnly);
    const QByteArray data = readable ? file.readAll() : QByteArray();
    file.close();
    QList<std::shared_ptr<KeyedCodable>> objects;
    // The decoder reports failure through the same flag, so a file that cannot be opened and one
    // that cannot be decoded share the branch below.
    if (readable) {
        objects = KeyedUnarchiver::unarchiveObjectsWithData(data, &readable);
    }
    if (!readable) {
        // Keep what cannot be read: the next save would otherwise replace it for good.
        const QString aside = m_finishedPlistPath + kConverterFinishItemUnreadableSuffix;
        // QFile::rename does not overwrite, so an earlier kept file has to go first.
        QFile::remove(aside);
        const bool kept = QFile::rename(m_finishedPlistPath, aside);
        IM_Logger::share().logInfo("load wait transfer Item exception:%s is unreadable, %s %s",
                                   qUtf8Printable(m_finishedPlistPath), kept ? "kept as" : "could not be moved to",
                                   qUtf8Printable(aside));
        return;
    }
    m_mediaItemArray.reserve(objects.size());
    for (const auto& object : objects) {
        auto record = std::dynamic_pointer_cast<DownloadedItem>(object);
        // The archive may also hold plain FileInfoItem objects, which are turned into records.
        // Objects of other kinds are skipped.
        if (!record) {
            if (auto info = std::dynamic_pointer_cast<FileInfoItem>(object)) {
                record = std::make_shared<DownloadedItem>(*info);
            }
        }
        if (record) {
            // Each stored id moves the counter on, so that records added later get a higher one.
            updateNextFileID(record->fileID());
            m_mediaItemArray.append(makeNode(std::move(record)));
        }
    }
}

// Writes the full list, not the shown one, so a search does not shorten the file. The order in the
// file is the order in memory.
bool ConverteredViewCtrl::saveFinishItem()
{
    QMutexLocker lock(&finishItemLock());
    QList<std::shared_ptr<DownloadedItem>> records;
    records.reserve(m_mediaItemArray.size());
    for (const auto& node : std::as_const(m_mediaItemArray)) {
        if (node->downloadItem()) {
            records.append(node->downloadItem());
        }
    }
    QDir().mkpath(QFileInfo(m_finishedPlistPath).absolutePath());
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObjects(records);
    // An empty archive counts as a failure and is not written, which leaves the existing file as
    // it is.
    const bool saved = !archive.isEmpty() && KeyedArchiver::writeArchive(archive, m_finishedPlistPath);
    IM_Logger::share().logInfo("saveTransferTask success : %d", int(saved));
    return saved;
}

// ---- probing

void ConverteredViewCtrl::addConvertedMediaTask(const std::shared_ptr<IM_ConvertTask>& task)
{
    if (!task) {
        return;
    }
    const QString output = task->outputFile();
    if (output.isEmpty()) {
        return;
    }
    m_waitLoadArray.append(output);
    loadNextConvertedFile();
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(output, this, ThumbnailCenter::kDefaultSize);
}

// Probes one file at a time. The path stays at the head of the queue until its answer comes, and
// m_isLoading holds back further calls until then.
void ConverteredViewCtrl::loadNextConvertedFile()
{
    if (m_waitLoadArray.isEmpty() || m_isLoading) {
        return;
    }
    m_isLoading = true;
    MediaLoadQueue::Request request;
    request.files = QStringList{m_waitLoadArray.first()};
    request.fastLoadType = 0;
    request.owner = this;
    request.hasOwner = true;
    request.completion = [this](const QVLoadingInfo& info, bool) {
        // Cleared before the answer is handled: a failed probe starts the next request from inside
        // that call, and clearing afterwards would wipe the new request's number.
        m_loadRequest = 0;
        mediaLoaderDidEndLoad(info);
    };
    m_loadRequest = MediaLoadQueue::share().enqueue(std::move(request));
}

void ConverteredViewCtrl::mediaLoaderDidEndLoad(const QVLoadingInfo& info)
{
    IM_Logger::share().logInfo("mediaLoaderDidEndLoad..............");
    if (!info.loadedItems.isEmpty()) {
        // Only the first loaded item is used, as each request carries one file.
        addConvertedMediaItem(info.loadedItems.first());
        if (!m_waitLoadArray.isEmpty()) {
            m_waitLoadArray.removeFirst();
        }
        m_isLoading = false;
        // The next probe starts from the event loop, after this completion has returned.
        QTimer::singleShot(0, this, [this] { loadNextConvertedFile(); });
        return;
    }
    m_isLoading = false;
    // A file that cannot be probed is dropped without a retry, and the queue moves on to the next
    // one.
    if (!m_waitLoadArray.isEmpty()) {
        m_waitLoadArray.removeFirst();
        loadNextConvertedFile();
    }
    IM_Logger::share().logInfo("==>>networkDidEndLoadFiles 失败了");
}

// Turns a probed file into a record, puts it at the top of the list, then refreshes and saves.
void ConverteredViewCtrl::addConvertedMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    if (!item) {
        return;
    }
    // The saved list must be in memory before a save, or the save would replace it.
    if (!m_listLoaded) {
        loadFinishItem();
    }
    auto record = std::make_shared<DownloadedItem>();
    const QString path = item->mediaPath();
    record->setFilePath(path);
    if (const auto program = item->programInfo()) {
        record->setTime(program->mediaLength);
    }
    // The thumbnail may have arrived before the record existed; onThumbnailEndForMedia then left
    // its path here under the media path.
    const QString thumbnail = m_thumbnailDic.value(path);
    if (!thumbnail.isEmpty() && QFileInfo::exists(thumbnail)) {
        record->setThumbnailPath(thumbnail);
    }
    // A probed file has no encoder settings of its own: its output picture is its source picture.
    QString resolution = MediaItemExtended::dstResolution(*item);
    if (MediaItemExtended::dstResolutionSize(*item).isEmpty()) {
        resolution = MediaItemExtended::srcResolution(*item);
    }
    record->setResolution(GolobFun::covertStringToResolution(resolution));
    record->setStrResolution(resolution);
    record->setStatus(0);
    record->setVideoSize(int64_t(MediaItemExtended::getFileSize(path)));
    record->setAddDate(QDateTime::currentDateTime());

    auto node = makeNode(record);
    m_mediaItemArray.insert(0, node);
    record->setFileID(m_nextFileID);
    // The id just given counts as seen, which moves the counter on: the record gets 5 and the next
    // one will get 6.
    updateNextFileID(m_nextFileID);
    refreshConvertedTableView();
    saveFinishItem();
}

// ---- thumbnails

void ConverteredViewCtrl::onThumbnailEnd(const QString&, int64_t, int64_t)
{
    // Answers come with their media path (onThumbnailEndForMedia).
}

// Stores the picture and attaches it to the record with this media path. If the probe has not
// added that record yet, the path waits in m_thumbnailDic for addConvertedMediaItem.
void ConverteredViewCtrl::onThumbnailEndForMedia(const QString& mediaPath, const QString& file, int64_t, int64_t)
{
    if (file.isEmpty()) {
        return;
    }
    // The service's own file is shared with its other callers: take a copy of the default picture.
    const QString picked = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, -1, -1);
    if (picked.size() < 2 || !QFileInfo::exists(picked)) {
        return;
    }
    const QString stored = MediaListFiles::storeThumbnail(picked);
    // Searches the full list, so a record hidden by a search is found too. If two records share a
    // path, the first one gets the picture, and new records go in at the front.
    for (const auto& node : std::as_const(m_mediaItemArray)) {
        const auto& record = node->downloadItem();
        if (record && record->filePath() == mediaPath) {
            record->setThumbnailPath(stored);
            if (const auto row = node->downloadViewCtrl()) {
                row->displayViewCtroller(record);
            }
            // The stored list is what points to the moved picture at the next start.
            saveFinishItem();
            return;
        }
    }
    IM_Logger::share().logInfo("thumbnailPath = %s,videoPath =  %s", qUtf8Printable(LoggedValue::capped(mediaPath)),
                               qUtf8Printable(LoggedValue::capped(stored)));
    m_thumbnailDic.insert(mediaPath, stored);
}

// ---- what is shown

QString ConverteredViewCtrl::getSearchStr() const
{
    return m_searchFeild ? m_searchFeild->stringValue().trimmed() : QString();
}

// Rebuilds the shown list from the full one, then updates the table, the count label and the empty
// view. It has to run after each change of the full list, because row numbers refer to the shown
// list.
void ConverteredViewCtrl::refreshConvertedTableView()
{
    const QString search = getSearchStr();
    if (search.isEmpty()) {
        m_displayItemArray = m_mediaItemArray;
    } else {
        const QString key = MediaListFiles::searchKey(search);
        m_displayItemArray.clear();
        for (const auto& node : std::as_const(m_mediaItemArray)) {
            // Both sides go through searchKey, so the search text and the file name are compared
            // in the same form.
            if (MediaListFiles::searchKey(node->fileName()).contains(key)) {
                m_displayItemArray.append(node);
            }
        }
    }
    if (m_tableview) {
        m_tableview->reloadData();
    }
    if (m_stateInfoLable) {
        const int shown = int(m_displayItemArray.size());
        // The number replaces the placeholder after translation: 3 entries give "3 items" in
        // English. An empty list clears the label.
        m_stateInfoLable->setText(
            shown < 1 ? QString() : localized("%d items").replace(QLatin1String("%d"), QString::number(shown)));
    }
    layoutEmptyView();
}

void ConverteredViewCtrl::layoutEmptyView()
{
    if (!m_view) {
        return;
    }
    m_viewDeviceStart->setGeometry(m_view->rect());
    // Depends on the full list: a search without a match leaves an empty table and does not bring
    // up the picture for an empty list.
    m_viewDeviceStart->setVisible(m_mediaItemArray.isEmpty());
    m_viewDeviceStart->raise();
}

int ConverteredViewCtrl::numberOfRowsInTableView(DownloadTableView*)
{
    // The rows near the visible part get their widgets; the rest are made when scrolled to.
    m_rowWindow.begin(m_tableview);
    return int(m_displayItemArray.size());
}

QWidget* ConverteredViewCtrl::tableViewViewForRow(DownloadTableView* table, int row)
{
    // Returning null leaves the row without a widget for now; placeRowWidgets reloads the table
    // when scrolling calls for more rows.
    if (!m_rowWindow.isPlaced(table, row)) {
        return nullptr;
    }
    const auto node = shownNodeAt(row);
    DownloadedItemViewCtrl* rowCtrl = rowFor(node);
    if (!rowCtrl) {
        return nullptr;
    }
    rowCtrl->setShowFileButtonPoint();
    return rowCtrl->view();
}

int ConverteredViewCtrl::tableViewHeightOfRow(DownloadTableView*, int)
{
    return kRowHeight;
}

void ConverteredViewCtrl::placeRowWidgets()
{
    // Runs on every scroll step, so the table is reloaded only when the row window asks for it.
    if (m_rowWindow.needsReload(m_tableview)) {
        m_tableview->reloadData();
    }
}

// The index may be anything, including the -1 used for "no row"; outside the shown list the result
// is null, which callers test.
std::shared_ptr<DownloadNode> ConverteredViewCtrl::shownNodeAt(int64_t index) const
{
    return index >= 0 && index < m_displayItemArray.size() ? m_displayItemArray.at(qsizetype(index)) : nullptr;
}

// Compares node addresses, so two entries for the same file stay distinct. An entry that is
// filtered out gives -1.
int64_t ConverteredViewCtrl::indexOfShown(const DownloadNode* node) const
{
    for (qsizetype i = 0; i < m_displayItemArray.size(); ++i) {
        if (m_displayItemArray.at(i).get() == node) {
            return i;
        }
    }
    return -1;
}

bool ConverteredViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (m_view && watched == m_view.data()) {
            layoutEmptyView();
        } else if (m_tableview && watched == m_tableview->viewport()) {
            // The reload waits until the resize has been handled. The table is checked again
            // because it may be gone by then.
            QTimer::singleShot(0, this, [this] {
                if (m_tableview) {
                    m_tableview->reloadData();
                }
            });
        }
    }
    // The base class returns false, so the watched widgets still handle their own events.
    return QObject::eventFilter(watched, event);
}
