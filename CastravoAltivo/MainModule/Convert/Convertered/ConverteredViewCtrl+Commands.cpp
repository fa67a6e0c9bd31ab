// The converted list's commands: the menu, delete, clear, the missing-file dialog, rename, reveal,
// play with previous and next, and the hover actions of the rows.
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/Model/ModelPaths.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/Convert/Convertered/ConverteredConstants.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"

#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/Download/Downloaded/MediaListFiles.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Looks a text up in the "Localizable" translation context. A text without a translation comes
// back unchanged, so the English titles double as keys.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The raw titles serve twice: setMenuLocalized builds the entries from them, and
// validateCMMenuItem recognises an entry by comparing its title with the same localized text.
// Changing one here keeps both sides in step.
const char* const kPlayTitle = "Play";
const char* const kRenameTitle = "Rename";
const char* const kDeleteTitle = "Delete";
const char* const kDeleteAllTitle = "Delete All";
const char* const kClearInvalidTitle = "Clear Invalid Files";
const char* const kShowInFinderTitle = "Show in Finder";

// Text form of the rectangle in the transfer notification's user info. QRect(10, 20, 300, 80)
// becomes "{{10, 20}, {300, 80}}", and a null rectangle gives four zeros.
QString rectString(const QRect& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// Needs m_tableview, so view() calls this after buildView(). The menu may open on an empty table
// too; validateCMMenuItem then refuses its entries.
void ConverteredViewCtrl::setMenuLocalized()
{
    m_menu = std::make_shared<CMMenu>();
    m_menu->setDelegate(this);
    // The member pointer is captured by value because the inner lambda outlives this call.
    const auto add = [this](const char* title, void (ConverteredViewCtrl::*action)()) {
        CMMenuAddItem::addActionItem(*m_menu, localized(title), this, [this, action] { (this->*action)(); });
    };
    add(kPlayTitle, &ConverteredViewCtrl::playVideo);
    add(kRenameTitle, &ConverteredViewCtrl::renameTitle);
    m_menu->addItem(CMMenuItem::separatorItem());
    add(kDeleteTitle, &ConverteredViewCtrl::deleteItem);
    add(kDeleteAllTitle, &ConverteredViewCtrl::deleteAll);
    add(kClearInvalidTitle, &ConverteredViewCtrl::collateFile);
    m_menu->addItem(CMMenuItem::separatorItem());
    add(kShowInFinderTitle, &ConverteredViewCtrl::locateFile);
    m_tableview->setCmMenu(m_menu);
    m_tableview->setIsShowMenuWithEmptyTable(true);
}

// The rules depend on the size of the selection. With no row or one row, an empty list refuses
// everything and a busy record refuses both delete entries; with several rows, the title decides.
// Delete All, unless refused by then, is judged over all shown entries.
bool ConverteredViewCtrl::validateCMMenuItem(CMMenuItem* item)
{
    if (!item || !m_tableview) {
        return false;
    }
    const QString title = item->title();
    const bool isDelete = title == localized(kDeleteTitle);
    const bool isDeleteAll = title == localized(kDeleteAllTitle);
    const DownloadNode::NodeList selected = selectedNodes();
    if (selected.size() < 2) {
        if (m_displayItemArray.isEmpty()) {
            return false;
        }
        // Without a selection the record is null, so the busy test is skipped and the entry is not
        // refused here.
        const auto record = selected.isEmpty() ? nullptr : selected.first()->downloadItem();
        if ((isDelete || isDeleteAll) && record && MediaListActions::isBusyStatus(record->status())) {
            return false;
        }
    } else {
        // Play stays enabled for several rows, since playVideo starts the first of them.
        if (title == localized(kPlayTitle)) {
            item->setTitle(localized(kPlayTitle));
            return true;
        }
        if (title == localized(kShowInFinderTitle)) {
            return false;
        }
        // One entry with a task status other than 0 blocks the whole selection: statuses 0, 0 and
        // 1 give false.
        if (isDelete) {
            for (const auto& node : selected) {
                if (node->downloadItem() && node->downloadItem()->taskStatus() != 0) {
                    return false;
                }
            }
        }
    }
    // A busy record blocks this even when its row is not selected, because the command removes
    // every shown entry.
    if (isDeleteAll) {
        return std::none_of(m_displayItemArray.cbegin(), m_displayItemArray.cend(), [](const auto& node) {
            return node->downloadItem() && MediaListActions::isBusyStatus(node->downloadItem()->status());
        });
    }
    return true;
}

// Turns the table's row numbers into entries. Rows that shownNodeAt cannot resolve are dropped, so
// the result may be shorter than the selection but holds no null entry.
DownloadNode::NodeList ConverteredViewCtrl::selectedNodes() const
{
    DownloadNode::NodeList nodes;
    if (!m_tableview) {
        return nodes;
    }
    for (const int row : m_tableview->selectedRowIndexes()) {
        if (auto node = shownNodeAt(row)) {
            nodes.append(std::move(node));
        }
    }
    return nodes;
}

// Gives the message boxes the window they belong to. The rectangle is null while the page has no
// view.
QRect ConverteredViewCtrl::pageWindowFrame() const
{
    return m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
}

void ConverteredViewCtrl::sendCollect(const QString& label) const
{
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        kConvertedCollectCategory, kConvertedCollectAction, label, QString());
}

// ---- delete

void ConverteredViewCtrl::deleteItemWithKeyDown(const QVariant& sender)
{
    // Every list table posts the same key notification: only our own table's is ours to act on.
    if (m_tableview && sender == NotificationCenter::objectRef(m_tableview.data())) {
        deleteItem();
    }
}

// Compares canonical paths, in which links and ".." are resolved, so a path that merely looks as
// if it lay in the thumbnail folder does not pass. A path that does not exist has an empty
// canonical form and ends here too.
void ConverteredViewCtrl::deleteThumbnail(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    // A stored record may name any file: delete only our own thumbnails.
    const QString folder = QFileInfo(MediaListFiles::thumbnailFolder()).canonicalFilePath();
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    // The added slash makes the match stop at a folder boundary: with the folder "/t/thumbs", the
    // file "/t/thumbs2/a.png" is refused.
    if (folder.isEmpty() || canonical.isEmpty() || !file.isFile() || !canonical.startsWith(folder + QLatin1Char('/'))) {
        return;
    }
    QFile::remove(canonical);
}

void ConverteredViewCtrl::takeBackActionView()
{
    MediaListActions::takeBackActionView(m_downloadedActionViewCtrl);
}

void ConverteredViewCtrl::takeBackPlayButton()
{
    MediaListActions::takeBackPlayButton(m_playButton);
}

// Takes entries out of both the shown and the full list and detaches their row widgets. It neither
// reloads the table nor saves, so callers follow it with refreshConvertedTableView() and
// saveFinishItem(). The nodes come by value, as the lists they were taken from change here.
void ConverteredViewCtrl::removeEntries(DownloadNode::NodeList nodes)
{
    // The shared hover views go back to the list before their rows go.
    takeBackActionView();
    takeBackPlayButton();
    for (const auto& node : nodes) {
        m_displayItemArray.removeAll(node);
        m_mediaItemArray.removeAll(node);
        // The cast leaves out entries that never got a row. For the others the widget is hidden
        // and unparented, so the table no longer shows or owns it while the node still lives.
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

// Shared by deleteItem and deleteAll; the flag picks the remembered "do not remind" choice, the
// question and the event label. Nothing changes unless the deletion is confirmed. The code here
// deletes thumbnail pictures and list entries, and leaves the converted media files alone.
void ConverteredViewCtrl::deleteNodes(DownloadNode::NodeList nodes, bool all)
{
    if (!MediaListActions::deleteConfirmed(all ? kDoNotRemindDeleteAll4Converted : kDoNotRemindDelete4Converted, all,
                                           pageWindowFrame(), m_services.confirmDelete)) {
        return;
    }
    // The local list still holds the nodes after this call, so their records can be read for the
    // thumbnail paths below.
    removeEntries(nodes);
    for (const auto& node : nodes) {
        if (node->downloadItem()) {
            deleteThumbnail(node->downloadItem()->thumbnailPath());
        }
    }
    refreshConvertedTableView();
    sendCollect(all ? QStringLiteral("DeleteAll") : QStringLiteral("Delete"));
    saveFinishItem();
}

// Works from the table selection. An empty selection asks nothing and just writes the list.
void ConverteredViewCtrl::deleteItem()
{
    const DownloadNode::NodeList selected = selectedNodes();
    if (selected.isEmpty()) {
        saveFinishItem();
        return;
    }
    deleteNodes(selected, false);
}

// Covers the shown entries, so entries filtered out by a search stay in the list.
void ConverteredViewCtrl::deleteAll()
{
    // A copy: the removal changes the shown entries.
    deleteNodes(DownloadNode::NodeList(m_displayItemArray), true);
}

// Drops entries whose file no longer exists, after a question. Like deleteAll it looks at the
// shown entries, so a search narrows what is checked.
void ConverteredViewCtrl::collateFile()
{
    const int answer = MGMessageBox::questionTitleDefaultButton(
        localized("Collating will clear all unavailable tracks that the original files could not be found."), QString(),
        localized("Cancel"), localized("Collate"), QImage(), pageWindowFrame());
    // The answer is the number of the chosen button: 2 is "Collate", the second one passed above.
    if (answer != 2) {
        return;
    }
    // Collected first and removed afterwards, because removeEntries changes the list this loop
    // walks.
    DownloadNode::NodeList missing;
    for (const auto& node : std::as_const(m_displayItemArray)) {
        if (node->downloadItem() && !QFileInfo::exists(node->downloadItem()->filePath())) {
            missing.append(node);
        }
    }
    removeEntries(missing);
    refreshConvertedTableView();
    saveFinishItem();
}

// More than a test: for a missing file it may ask the user and then remove the entry or open its
// folder. The result is true just when the file exists, so after false a caller must stop, as the
// node may already be out of the list.
bool ConverteredViewCtrl::checkSelectedFilesExist(const std::shared_ptr<DownloadNode>& node)
{
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return false;
    }
    if (QFileInfo::exists(record->filePath())) {
        return true;
    }
    // With several rows selected no question is asked; the caller simply gets false.
    if (m_tableview && m_tableview->selectedRowIndexes().size() > 1) {
        return false;
    }
    const int answer = MediaListActions::askMissingFile(record->fileName(), pageWindowFrame());
    // Answer 2 removes the entry, and answer 1 reveals the folder the file was in, since the file
    // itself cannot be shown. Other answers change nothing.
    if (answer == 2) {
        removeEntries({node});
        refreshConvertedTableView();
        saveFinishItem();
    } else if (answer == 1 && m_services.revealFile) {
        m_services.revealFile(ModelPaths::deletingLastPathComponent(record->filePath()));
    }
    return false;
}

// ---- rename

void ConverteredViewCtrl::renameTitle()
{
    if (!m_tableview) {
        return;
    }
    const auto node = shownNodeAt(m_tableview->selectedRow());
    // A missing file cannot be renamed, and the check may have removed the entry, so nothing more
    // is done with it.
    if (!node || !checkSelectedFilesExist(node)) {
        return;
    }
    DownloadedItemViewCtrl* row = rowFor(node);
    // This only opens the title field for editing. The new name arrives later in changeDidEnd,
    // which does the renaming and closes the field.
    if (HMEditTitle* field = row ? row->getTitleTxtField() : nullptr) {
        field->setIsEditable(true);
        field->update();
        field->setFocus();
    }
    sendCollect(QStringLiteral("Rename"));
}

// Ends the editing of a title. The file is renamed on disk first, and the record takes the new
// path only if that worked, so the two keep matching. Whatever the outcome, the row is drawn again
// from the record, then the table is refreshed and the list saved.
void ConverteredViewCtrl::changeDidEnd(const std::shared_ptr<DownloadNode>& node, const QString& title)
{
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return;
    }
    DownloadedItemViewCtrl* row = rowFor(node);
    // A null title stays null, which the branch below uses to skip the warning.
    const QString name = title.isNull() ? QString() : MediaListFiles::rightFileNameLength(title);
    if (MediaListFiles::isRightFileName(name)) {
        const QString oldPath = record->filePath();
        const QString suffix = record->fileSuffix();
        // A file without an extension keeps having none.
        const QString newPath = ModelPaths::appendingPathComponent(ModelPaths::deletingLastPathComponent(oldPath),
                                                                   suffix.isEmpty() ? name : name + u'.' + suffix);
        // The user edits the name without its extension: "/v/a.mp4" with suffix "mp4" and the new
        // name "b" gives "/v/b.mp4". An unchanged name gives the same path and must stop here, or
        // the file would be found to exist and be reported as a clash with itself.
        if (newPath != oldPath) {
            if (QFileInfo::exists(newPath)) {
                MGMessageBox::warning(localized("The file with the name you specified already exists."),
                                      localized("Please choose a different name."), QString(), localized("OK"),
                                      QImage(), pageWindowFrame());
            } else if (QFile::rename(oldPath, newPath)) {
                record->setFilePath(newPath);
            } else {
                IM_Logger::share().logInfo("rename %s to %s failed", qUtf8Printable(oldPath), qUtf8Printable(newPath));
            }
        }
    } else if (!name.isNull()) {
        // A name without visible characters is dropped without a message; a name with some gets
        // the warning about forbidden characters.
        if (MediaListFiles::hasVisibleCharacters(name)) {
            MGMessageBox::warning(
                localized("A file name cannot contain any of the following characters:? \\ * | \u201c < > : /"),
                localized("Invalid filename"), QString(), localized("OK"), QImage(), pageWindowFrame());
        }
    }
    if (row) {
        if (HMEditTitle* field = row->getTitleTxtField()) {
            field->setIsEditable(false);
        }
        row->displayViewCtroller(record);
    }
    refreshConvertedTableView();
    saveFinishItem();
}

// ---- reveal and play

void ConverteredViewCtrl::locateFile()
{
    if (!m_tableview) {
        return;
    }
    const auto node = shownNodeAt(m_tableview->selectedRow());
    if (!node) {
        return;
    }
    // The check comes first so that a missing file leads to its question instead of a reveal. The
    // usage event is sent in either case.
    if (checkSelectedFilesExist(node) && m_services.revealFile) {
        m_services.revealFile(node->downloadItem()->filePath());
    }
    sendCollect(QStringLiteral("ShowinFinder"));
}

void ConverteredViewCtrl::playVideo()
{
    const DownloadNode::NodeList selected = selectedNodes();
    if (!selected.isEmpty()) {
        playWillStart(selected.first());
    }
}

// The one play button moves between rows, so its entry is found by asking which row's view
// contains it. Reading the existing row controllers, rather than calling rowFor, avoids creating
// rows for the whole list.
void ConverteredViewCtrl::playButtonClick()
{
    if (!m_playButton) {
        return;
    }
    for (const auto& node : std::as_const(m_displayItemArray)) {
        const auto row = std::dynamic_pointer_cast<DownloadedItemViewCtrl>(node->downloadViewCtrl());
        if (row && row->view() && row->view()->isAncestorOf(m_playButton)) {
            // Leave the loop right after this call: playing a missing file may remove the entry
            // and so change the list being walked.
            playWillStart(node);
            return;
        }
    }
}

// Starts an entry and records its place in the shown list, from which nextPlayItem and
// previousItem count on. The path goes to the play service together with what
// getExternalSubtitleWithFile finds for it.
void ConverteredViewCtrl::playWillStart(const std::shared_ptr<DownloadNode>& node)
{
    m_playingIndex = indexOfShown(node.get());
    IM_Logger::share().logInfo("playWillStart:%d", int(m_playingIndex));
    if (!checkSelectedFilesExist(node)) {
        return;
    }
    const QString path = node->downloadItem()->filePath();
    if (m_services.play) {
        m_services.play({path, MediaListFiles::getExternalSubtitleWithFile(path)});
    }
}

// Returns null for an index outside the shown list or an entry without a record. Whether the file
// exists is not checked here.
std::shared_ptr<MediaPlayerItem> ConverteredViewCtrl::playItemAt(int64_t index) const
{
    const auto node = shownNodeAt(index);
    if (!node || !node->downloadItem()) {
        return nullptr;
    }
    return MediaPlayerItem::playItemWithFilePath(node->downloadItem()->filePath(), {});
}

// True while an entry follows the playing one: with three entries, indexes 0 and 1 give true and 2
// gives false. An index of -1, for an entry that is not shown, gives false.
bool ConverteredViewCtrl::nextPlayItemEnabled()
{
    // Signed: an empty list has no next item.
    return m_playingIndex >= 0 && m_playingIndex + 1 < int64_t(m_displayItemArray.size());
}

std::shared_ptr<MediaPlayerItem> ConverteredViewCtrl::nextPlayItem()
{
    if (m_displayItemArray.isEmpty()) {
        IM_Logger::share().logError("nextPlayItem nextPlayItem:%s", "empty list");
        return nullptr;
    }
    ++m_playingIndex;
    // Wraps to the start: with three entries, index 2 steps to 3 and becomes 0. An index left too
    // high by a shorter list, say 7, ends at 0 as well.
    if (m_playingIndex >= int64_t(m_displayItemArray.size()) || m_playingIndex < 0) {
        m_playingIndex = 0;
    }
    return playItemAt(m_playingIndex);
}

std::shared_ptr<MediaPlayerItem> ConverteredViewCtrl::previousItem()
{
    if (m_displayItemArray.isEmpty()) {
        IM_Logger::share().logError("previousItem nextPlayItem:%s", "empty list");
        return nullptr;
    }
    --m_playingIndex;
    // Wraps the other way: with three entries, index 0 steps to -1 and becomes 2. An index beyond
    // the end also lands on the last entry.
    if (m_playingIndex < 0 || m_playingIndex >= int64_t(m_displayItemArray.size())) {
        m_playingIndex = int64_t(m_displayItemArray.size()) - 1;
    }
    return playItemAt(m_playingIndex);
}

// ---- row messages

void ConverteredViewCtrl::downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node)
{
    const int64_t index = indexOfShown(node.get());
    if (index < 0 || !m_tableview) {
        return;
    }
    // deleteItem works from the selection, so the row is selected first; its question and cleanup
    // then apply to the row's own delete button too.
    m_tableview->selectRowIndexes({int(index)}, false);
    deleteItem();
}

// Posts the entry's record for the transfer page, along with the place where the fly-in starts.
void ConverteredViewCtrl::downloadedItemAddToTransfer(const std::shared_ptr<DownloadNode>& node)
{
    if (!node) {
        return;
    }
    QList<std::shared_ptr<DownloadedItem>> records;
    if (node->downloadItem()) {
        records << node->downloadItem();
    }
    const auto group = node->parentNode();
    // When the group's isExtend() is false, its other members go along. For a group of A, B and C,
    // a request on A then sends A, B and C; otherwise it sends A alone. The contains() test keeps
    // A from being sent twice.
    if (group && !group->isExtend()) {
        for (const auto& member : group->displayNodeArray()) {
            if (member->downloadItem() && !records.contains(member->downloadItem())) {
                records << member->downloadItem();
            }
        }
    }
    DownloadedItemViewCtrl* row = rowFor(node);
    const QRect frame = row ? row->getAminStartFrame() : QRect();
    NotificationCenter::defaultCenter().postNotification(kAddToTransferNotification, QVariant::fromValue(records),
                                                         {{kAminFrameKey, rectString(frame)}});
}

// ---- hover actions

void ConverteredViewCtrl::tableViewMouseMoved(DownloadTableView* table, const QPointF& position)
{
    // A point outside the rows, or no table, leads to a null node, and both hover views go back to
    // the list.
    const int row = table ? table->rowAtPoint(position) : -1;
    const auto node = shownNodeAt(row);
    if (!node) {
        takeBackActionView();
        takeBackPlayButton();
        return;
    }
    showActionViewForItem(node, row);
}

// Moves the shared hover views into the row under the mouse. It runs on each mouse move, so the
// parent checks skip the work while the mouse stays in one row.
void ConverteredViewCtrl::showActionViewForItem(const std::shared_ptr<DownloadNode>& node, int)
{
    DownloadedItemViewCtrl* row = rowFor(node);
    if (!row || !row->view() || !m_downloadedActionViewCtrl) {
        return;
    }
    QWidget* bar = m_downloadedActionViewCtrl->view();
    if (bar && bar->parentWidget() != row->view()) {
        // The bar leaves its former row before it is added to the new one, as one widget can have
        // one parent at a time.
        takeBackActionView();
        row->addActionView(m_downloadedActionViewCtrl);
        m_downloadedActionViewCtrl->displayWithConverter();
    }
    if (m_playButton && !row->view()->isAncestorOf(m_playButton)) {
        row->addPlayBtn(m_playButton);
    }
}

void ConverteredViewCtrl::tableViewMouseExited(DownloadTableView*)
{
    takeBackActionView();
}
