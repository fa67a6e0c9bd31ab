// The transfer task list's commands: the menu and its enabling, remove, the vanished-file
// question, reveal, play with previous and next, and the after-tasks picker.
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/Model/ModelPaths.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/DataLayer/TransferDataItem.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/Download/Downloaded/MediaListFiles.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "MainModule/Transfer/DeviceTransfer/TransferManagerViewCtrl.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// These texts serve twice: setMenuLocalized shows them translated, and validateCMMenuItem
// recognises an entry by comparing its title with the same translation. An entry whose title is
// changed elsewhere loses its rule.
const char* const kTransferTitle = "Transfer";
const char* const kPlayTitle = "Play";
const char* const kRemoveTitle = "Remove";
const char* const kRemoveAllTitle = "Remove All";
const char* const kOpenFileLocationTitle = "Open File Location";

// A node without a record answers false, so Transfer stays disabled for it.
bool notSent(const std::shared_ptr<DownloadNode>& node)
{
    return node->downloadItem() && node->downloadItem()->taskStatus() == DownloadedItemTaskStatusNone;
}

} // namespace

// Needs m_tableview, so view() calls it after buildView. The menu holds this object as its
// delegate, and the destructor takes that pointer back.
void TransferManagerViewCtrl::setMenuLocalized()
{
    m_menu = std::make_shared<CMMenu>();
    m_menu->setDelegate(this);
    const auto add = [this](const char* title, void (TransferManagerViewCtrl::*action)()) {
        CMMenuAddItem::addActionItem(*m_menu, localized(title), this, [this, action] { (this->*action)(); });
    };
    add(kTransferTitle, &TransferManagerViewCtrl::transferSeleteItem);
    add(kPlayTitle, &TransferManagerViewCtrl::playVideo);
    m_menu->addItem(CMMenuItem::separatorItem());
    add(kRemoveTitle, &TransferManagerViewCtrl::deleteItem);
    add(kRemoveAllTitle, &TransferManagerViewCtrl::deleteAll);
    m_menu->addItem(CMMenuItem::separatorItem());
    add(kOpenFileLocationTitle, &TransferManagerViewCtrl::locateFile);
    m_tableview->setCmMenu(m_menu);
}

// Decides by the number of selected rows. With one, every entry is enabled except Transfer, which
// needs a row not yet sent. With three, one of them already sent, Play and Remove All stay
// enabled, Transfer and Remove are off because notSent fails for that one, and Open File Location
// is off because locateFile takes exactly one row.
bool TransferManagerViewCtrl::validateCMMenuItem(CMMenuItem* item)
{
    if (!item || nodes().isEmpty()) {
        return false;
    }
    const QString title = item->title();
    const DownloadNode::NodeList selected = selectedNodes();
    if (selected.isEmpty()) {
        // Rows but no selection: only what needs none.
        return title == localized(kRemoveAllTitle);
    }
    if (selected.size() == 1) {
        return title != localized(kTransferTitle) || notSent(selected.first());
    }
    if (title == localized(kPlayTitle)) {
        item->setTitle(localized(kPlayTitle));
        return true;
    }
    if (title == localized(kRemoveTitle) || title == localized(kTransferTitle)) {
        return std::all_of(selected.cbegin(), selected.cend(), notSent);
    }
    return title != localized(kOpenFileLocationTitle);
}

// A selected row index that has no node in the list is left out, so callers get non-null nodes but
// perhaps fewer than the table has selected.
DownloadNode::NodeList TransferManagerViewCtrl::selectedNodes() const
{
    DownloadNode::NodeList list;
    if (!m_tableview) {
        return list;
    }
    for (const int row : m_tableview->selectedRowIndexes()) {
        if (auto node = nodeAt(row)) {
            list << std::move(node);
        }
    }
    return list;
}

// An empty rectangle before the view has been built; the dialogs get it as it is.
QRect TransferManagerViewCtrl::pageWindowFrame() const
{
    return m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
}

// ---- remove

void TransferManagerViewCtrl::deleteItemWithKeyDown(const QVariant& sender)
{
    // Every list table posts the same key notification; another list's key is that list's business.
    if (m_tableview && sender == NotificationCenter::objectRef(m_tableview.data())) {
        deleteItem();
    }
}

// Takes nodes out of the shown list without asking and without reloading the table; callers
// refresh afterwards. The action bar and the play button are shared by all rows and may sit inside
// a row that is about to go, so they are taken back first.
void TransferManagerViewCtrl::removeNodes(const DownloadNode::NodeList& list)
{
    takeBackActionView();
    takeBackPlayButton();
    {
        QMutexLocker lock(&m_displayItemArray->mutex);
        for (const auto& node : list) {
            m_displayItemArray->items.removeAll(node);
        }
    }
    for (const auto& node : list) {
        if (DownloadedItemViewCtrl* row = rowFor(node); row && row->view()) {
            // Detached from the table, so the widget's life depends on its row controller and no
            // longer on the table.
            row->view()->hide();
            row->view()->setParent(nullptr);
        }
    }
    // A row may be asking for its own removal (its delete button): it goes once that call returned.
    QTimer::singleShot(0, this, [keep = list] { (void)keep; });
}

// The common path of every confirmed removal: ask, take the nodes out, tell the owner, redraw. The
// flag picks the wording and which "do not remind" setting applies, so silencing the question for
// single rows leaves the one for Remove All in place.
void TransferManagerViewCtrl::deleteNodes(const DownloadNode::NodeList& list, bool all)
{
    if (!MediaListActions::deleteConfirmed(all ? kDoNotRemindDeleteAll4Transfer : kDoNotRemindDelete4Transfer, all,
                                           pageWindowFrame(), m_services.confirmDelete)) {
        return;
    }
    // Runs already under way for these rows go on.
    removeNodes(list);
    if (m_owner) {
        m_owner->deleteTransferWaitItems(list);
    }
    refreshTransferTableView();
}

void TransferManagerViewCtrl::deleteItem()
{
    const DownloadNode::NodeList selected = selectedNodes();
    if (!selected.isEmpty()) {
        deleteNodes(selected, false);
    }
}

void TransferManagerViewCtrl::deleteAll()
{
    // A copy of the list, so removing the nodes from the shared one does not disturb the list
    // being worked through.
    const DownloadNode::NodeList all = nodes();
    if (!all.isEmpty()) {
        deleteNodes(all, true);
    }
}

void TransferManagerViewCtrl::downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node)
{
    const int64_t index = indexOfNode(node.get());
    if (index < 0 || !m_tableview) {
        return;
    }
    // The row is made the selection first, because deleteItem works on what is selected; the row's
    // own button thus gets the same confirmation as the menu entry.
    m_tableview->selectRowIndexes({int(index)}, false);
    deleteItem();
}

// True means that the node has a record and its file is on disk, so callers may use downloadItem()
// without another test. When the file is gone, the user is asked what to do, and the result is
// false whatever the answer.
bool TransferManagerViewCtrl::checkSelectedFilesExist(const std::shared_ptr<DownloadNode>& node)
{
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return false;
    }
    if (QFileInfo::exists(record->filePath())) {
        return true;
    }
    // With several rows selected no question is asked; the caller just gets false.
    if (m_tableview && m_tableview->selectedRowIndexes().size() > 1) {
        return false;
    }
    const int answer =
        m_services.askMissingFile
            ? m_services.askMissingFile(MediaListActions::missingFileMessage(), record->fileName(), pageWindowFrame())
            : MediaListActions::askMissingFile(record->fileName(), pageWindowFrame());
    // 2 drops the row from the list, 1 shows the folder the file was in, and any other answer
    // leaves the row as it is.
    if (answer == 2) {
        removeNodes({node});
        refreshTransferTableView();
    } else if (answer == 1 && m_services.revealFile) {
        m_services.revealFile(ModelPaths::deletingLastPathComponent(record->filePath()));
    }
    return false;
}

void TransferManagerViewCtrl::locateFile()
{
    const DownloadNode::NodeList selected = selectedNodes();
    if (selected.size() != 1) {
        return;
    }
    if (checkSelectedFilesExist(selected.first()) && m_services.revealFile) {
        m_services.revealFile(selected.first()->downloadItem()->filePath());
    }
}

void TransferManagerViewCtrl::clickTimeShedule()
{
    if (!m_btnTimeSchedule) {
        return;
    }
    const QWidget* window = m_btnTimeSchedule->window();
    // The middle of the button's lower edge in window coordinates, so the scheduler can open right
    // below it.
    const QPoint point =
        m_btnTimeSchedule->mapTo(window, QPoint(m_btnTimeSchedule->width() / 2, m_btnTimeSchedule->height()));
    if (m_services.showTimeScheduler) {
        m_services.showTimeScheduler(point);
    } else {
        TimeSchedulerViewCtrl::share().showTimeScheduler(point);
    }
}

// ---- play

void TransferManagerViewCtrl::playVideo()
{
    // With several rows selected, the first one is played.
    const DownloadNode::NodeList selected = selectedNodes();
    if (!selected.isEmpty()) {
        playWillStart(selected.first());
    }
}

// There is one play button for the whole list, moved from row to row by tableViewMouseMoved. The
// clicked row is therefore found by looking for the row widget that contains the button now.
void TransferManagerViewCtrl::playButtonClick()
{
    if (!m_playButton) {
        return;
    }
    for (const auto& node : nodes()) {
        DownloadedItemViewCtrl* row = rowFor(node);
        if (row && row->view() && row->view()->isAncestorOf(m_playButton)) {
            playWillStart(node);
            return;
        }
    }
}

void TransferManagerViewCtrl::playWillStart(const std::shared_ptr<DownloadNode>& node)
{
    // nextPlayItem and previousItem count on from this index while the player is open.
    m_playingIndex = indexOfNode(node.get());
    IM_Logger::share().logInfo("playWillStart:%d", int(m_playingIndex));
    if (!checkSelectedFilesExist(node)) {
        return;
    }
    const QString path = node->downloadItem()->filePath();
    const auto item = MediaPlayerItem::playItemWithFilePath(path, MediaListFiles::getExternalSubtitleWithFile(path));
    if (m_services.play) {
        m_services.play(item, this);
    } else {
        IM_Logger::share().logInfo("no player window to play the transfer row %d", int(m_playingIndex));
    }
}

std::shared_ptr<MediaPlayerItem> TransferManagerViewCtrl::playItemAt(int64_t index) const
{
    const auto node = nodeAt(index);
    if (!node || !node->downloadItem()) {
        return nullptr;
    }
    return MediaPlayerItem::playItemWithFilePath(node->downloadItem()->filePath(), {});
}

// True while a later row exists: with three rows, indexes 0 and 1 give true and 2 gives false. A
// negative index, meaning that nothing was played from the list, gives false as well.
bool TransferManagerViewCtrl::nextPlayItemEnabled()
{
    QMutexLocker lock(&m_displayItemArray->mutex);
    // Signed: an empty list has no next row.
    const int64_t count = int64_t(m_displayItemArray->items.size());
    return count > 0 && m_playingIndex >= 0 && m_playingIndex < count - 1;
}

// Moves on by one and wraps: with three rows, index 2 becomes 3, which is out of range, and
// playing goes on at 0. The same test brings back an index left too high after rows were removed.
std::shared_ptr<MediaPlayerItem> TransferManagerViewCtrl::nextPlayItem()
{
    int64_t index = 0;
    {
        QMutexLocker lock(&m_displayItemArray->mutex);
        const int64_t count = int64_t(m_displayItemArray->items.size());
        if (count == 0) {
            IM_Logger::share().logError("nextPlayItem nextPlayItem:%s", "empty list");
            return nullptr;
        }
        ++m_playingIndex;
        if (m_playingIndex >= count || m_playingIndex < 0) {
            m_playingIndex = 0;
        }
        // Copied out so that the lock can end here: playItemAt goes through nodeAt, which takes
        // the same mutex.
        index = m_playingIndex;
    }
    return playItemAt(index);
}

// The mirror of nextPlayItem: with three rows, index 0 becomes -1 and wraps to 2. An index beyond
// a shortened list also lands on the last row.
std::shared_ptr<MediaPlayerItem> TransferManagerViewCtrl::previousItem()
{
    int64_t index = 0;
    {
        QMutexLocker lock(&m_displayItemArray->mutex);
        const int64_t count = int64_t(m_displayItemArray->items.size());
        if (count == 0) {
            IM_Logger::share().logError("previousItem nextPlayItem:%s", "empty list");
            return nullptr;
        }
        --m_playingIndex;
        if (m_playingIndex < 0 || m_playingIndex >= count) {
            m_playingIndex = count - 1;
        }
        index = m_playingIndex;
    }
    return playItemAt(index);
}
