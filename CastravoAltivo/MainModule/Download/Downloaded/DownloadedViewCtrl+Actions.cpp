// The finished list's commands: the context menu and its rules, play with previous and next, the
// missing-file question, reveal, rename, delete, clear invalid entries, the page URL, playlists.
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/Model/ModelPaths.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Kelvarra/QVHPHelper.h"
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrlDelegate.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <algorithm>

namespace {

// Menu titles are built and later compared through this same lookup, so both sides agree in any
// language.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The entries' English titles, which also name them for the menu rules.
const char* const kShowInFinder = "Show in Finder";
const char* const kRename = "Rename";
const char* const kPlay = "Play";
const char* const kDelete = "Delete";
const char* const kDeleteAll = "Delete All";
const char* const kClearInvalid = "Clear Invalid Files";
const char* const kExpand = "Expand Playlist";
const char* const kCollapse = "Collapse Playlist";
const char* const kCopyURL = "Copy URL";
const char* const kGoToSource = "Go to Source Page";
const char* const kAddToConvert = "Add to Convert List";
const char* const kAddToBurn = "Add to Burn List";
const char* const kSortBy = "Sort by";
const char* const kTransfer = "Transfer";

// Looks at the conversion state, taskStatus(), and counts a waiting task as busy like a running
// one. The rules for delete and rename look at a different field, status().
bool isBusyTask(uint64_t taskStatus)
{
    return taskStatus == DownloadedItemTaskStatusWaiting || taskStatus == DownloadedItemTaskStatusRunning;
}

// The item can be handed to another page: its file is there and it is not converting.
bool canHandOff(const DownloadedItem& item)
{
    return !item.filePath().isEmpty() && QFileInfo::exists(item.filePath()) && !isBusyTask(item.taskStatus());
}

} // namespace

void DownloadedViewCtrl::setMenuLocalized()
{
    // Titles are translated and allowBurn() is asked while the menu is built, so a change of
    // either shows only after this runs again. The table must exist by then, because the finished
    // menu is attached to it at the end.
    m_menu = std::make_shared<CMMenu>();
    m_menu->setDelegate(this);
    const auto add = [this](CMMenu& menu, const char* title, std::function<void()> action) {
        return CMMenuAddItem::addActionItem(menu, localized(title), this, std::move(action));
    };
    add(*m_menu, kShowInFinder, [this] { showInFinder(); });
    add(*m_menu, kRename, [this] { renameTitle(); });
    // The true marks the menu as the origin, which makes playVideo count the use; a double click
    // passes false. deleteItem takes the same kind of flag.
    add(*m_menu, kPlay, [this] { playVideo(true); });
    m_menu->addItem(CMMenuItem::separatorItem());
    add(*m_menu, kDelete, [this] { deleteItem(true); });
    add(*m_menu, kDeleteAll, [this] { deleteAll(); });
    add(*m_menu, kClearInvalid, [this] { collateFile(); });
    m_menu->addItem(CMMenuItem::separatorItem());
    add(*m_menu, kExpand, [this] { clickExpandMenuItem(); });
    add(*m_menu, kCollapse, [this] { clickCollapseMenuItem(); });
    m_menu->addItem(CMMenuItem::separatorItem());
    add(*m_menu, kCopyURL, [this] { copyURLAction(); });
    add(*m_menu, kGoToSource, [this] { goToSourcePage(); });
    m_menu->addItem(CMMenuItem::separatorItem());
    add(*m_menu, kAddToConvert, [this] { addToConverterItem(); });
    if (allowBurn()) {
        add(*m_menu, kAddToBurn, [this] { addToBurnItem(); });
    }
    m_menu->addItem(CMMenuItem::separatorItem());

    // The themed menu has no submenus: "Sort by" opens its own menu where the pointer is.
    m_sortMenu = std::make_shared<CMMenu>();
    add(*m_sortMenu, "Name", [this] { sortByName(); });
    add(*m_sortMenu, "Date", [this] { sortByDate(); });
    add(*m_sortMenu, "Length", [this] { sortByLength(); });
    add(*m_sortMenu, "Size", [this] { sortBySize(); });
    add(*m_sortMenu, "Site", [this] { sortBySite(); });
    m_sortMenu->addItem(CMMenuItem::separatorItem());
    add(*m_sortMenu, "Ascending", [this] { Ascending(); });
    add(*m_sortMenu, "Descending", [this] { Descending(); });
    add(*m_menu, kSortBy, [this] {
        if (m_tableView) {
            // The ticks are brought up to date at the moment of opening, so they show the sort
            // order then in force.
            updateSortMenuChecks();
            // The pointer position is global, while the menu is placed relative to the viewport
            // given as the second argument, hence the mapping.
            m_sortMenu->popUpContextMenuAtLocation(m_tableView->viewport()->mapFromGlobal(QCursor::pos()),
                                                   m_tableView->viewport());
        }
    });
    updateSortMenuChecks();
    m_tableView->setCmMenu(m_menu);
}

// Answers whether an entry is enabled, in two stages. The first applies rules that depend on how
// many rows are selected and may answer at once; what it leaves open falls through to the rules
// shared by both cases, and an entry no rule refuses is enabled. With three rows selected, Delete
// is settled in the first stage, while Delete All passes on to the scan of the shown rows.
bool DownloadedViewCtrl::validateCMMenuItem(CMMenuItem* item)
{
    if (!item || !m_tableView) {
        return false;
    }
    // An entry is recognised by its translated title. One whose title matches none of the
    // constants meets no rule of its own, so a new entry that needs a rule needs a constant here
    // too.
    const QString title = item->title();
    const auto is = [&title](const char* entry) { return title == localized(entry); };
    const DownloadNode::NodeList selected = selectedNodes();
    if (selected.size() >= 2) {
        if (is(kPlay)) {
            item->setTitle(localized(kPlay));
            return canShowMenuPlayBtn();
        }
        // The handlers of these four read selectedRow(), a single row, so they have no meaning for
        // several.
        if (is(kRename) || is(kCopyURL) || is(kGoToSource) || is(kShowInFinder)) {
            return false;
        }
        if (is(kDelete)) {
            // One busy item blocks the whole deletion. A node without a record does not count as
            // busy.
            return std::none_of(selected.cbegin(), selected.cend(), [](const auto& node) {
                return node->downloadItem() && MediaListActions::isBusyStatus(node->downloadItem()->status());
            });
        }
    } else {
        // With no rows shown, every entry is disabled, including those that need no selection.
        if (m_displayNodeArr.isEmpty()) {
            return false;
        }
        // These three work on the whole list, so they stay available when nothing is selected.
        const bool actsOnSelection = !is(kDeleteAll) && !is(kClearInvalid) && !is(kSortBy);
        if (selected.isEmpty()) {
            if (actsOnSelection) {
                return false;
            }
        } else {
            const auto& node = selected.first();
            const auto record = node->downloadItem();
            if ((is(kDelete) || is(kDeleteAll) || is(kRename)) && record &&
                MediaListActions::isBusyStatus(record->status())) {
                return false;
            }
            // A row with collapsed members stands for several files, so there is no single name to
            // edit.
            if (is(kRename) && !collapsedMembers(node).isEmpty()) {
                return false;
            }
        }
    }
    if (is(kDeleteAll)) {
        return std::none_of(m_displayNodeArr.cbegin(), m_displayNodeArr.cend(), [](const auto& node) {
            return node->downloadItem() && MediaListActions::isBusyStatus(node->downloadItem()->status());
        });
    }
    if (is(kExpand) || is(kCollapse)) {
        // Expand sets this to true and so needs a group whose isExtend() is false; Collapse sets
        // it to false and needs one that is open. One fitting group in the selection is enough,
        // and an empty selection gives false.
        const bool wantCollapsed = is(kExpand);
        return std::any_of(selected.cbegin(), selected.cend(), [wantCollapsed](const auto& node) {
            const auto group = node->parentNode();
            return group && group->isExtend() != wantCollapsed;
        });
    }
    if (is(kAddToConvert) || is(kTransfer)) {
        // One item that can be handed over enables the entry, even when others in the selection
        // cannot.
        return std::any_of(selected.cbegin(), selected.cend(),
                           [](const auto& node) { return node->downloadItem() && canHandOff(*node->downloadItem()); });
    }
    return true;
}

void DownloadedViewCtrl::menuWillOpen(CMMenu*)
{
    // Takes the keyboard from whatever holds it in this window, such as a title field opened by
    // renameTitle, so that it receives its focus-out before an entry runs.
    if (m_view && m_view->window() && m_view->window()->focusWidget()) {
        m_view->window()->focusWidget()->clearFocus();
    }
}

bool DownloadedViewCtrl::canShowMenuPlayBtn() const
{
    const DownloadNode::NodeList selected = selectedNodes();
    // A selection of one row or none is not judged here; validateCMMenuItem has its own tests for
    // it. With more rows, a single item of status 2 refuses Play for all.
    if (selected.size() <= 1) {
        return true;
    }
    return std::none_of(selected.cbegin(), selected.cend(),
                        [](const auto& node) { return node->downloadItem() && node->downloadItem()->status() == 2; });
}

// ---- the missing file

bool DownloadedViewCtrl::checkSelectedFilesExist(const std::shared_ptr<DownloadNode>& node)
{
    // A true answer promises the caller a node with a record and a file on disk, which is why
    // callers then use downloadItem() without testing it.
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return false;
    }
    if (QFileInfo::exists(record->filePath())) {
        return true;
    }
    // With several rows selected the caller gets its false without a question being put to the
    // user.
    if (m_tableView && m_tableView->selectedRowIndexes().size() > 1) {
        return false;
    }
    const int answer = m_services.askMissingFile(record->fileName(), pageWindowFrame());
    // Answer 1 opens the folder, 2 drops the entry, and any other leaves things as they are. The
    // result is false in all three cases, since there is still no file to work on; after 2 the
    // node has also left the list.
    if (answer == 1) {
        // The file itself is gone, so its folder is shown instead.
        const QString folder = ModelPaths::deletingLastPathComponent(record->filePath());
        m_services.revealFile(folder);
    } else if (answer == 2) {
        deleteRecord(*record);
        // The list loses the node before the picture, the table and the count are brought up to
        // date, so that these reflect the shorter list.
        removeNodes({node});
        changeVideoInfomationPicture();
        refreshDownloadedTableView();
        tellCountChanged();
    }
    return false;
}

// ---- reveal

void DownloadedViewCtrl::showInFinder()
{
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    if (!node) {
        return;
    }
    // The check may put the missing-file question to the user. The use is counted afterwards,
    // whatever the outcome.
    if (checkSelectedFilesExist(node)) {
        m_services.revealFile(node->downloadItem()->filePath());
    }
    sendCollect(QStringLiteral("Id_Rmenu_ShowinFinder"));
}

void DownloadedViewCtrl::locateFile()
{
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    if (!node || !node->downloadItem()) {
        return;
    }
    // Unlike showInFinder, a missing file here leads to a plain warning, with no offer to remove
    // the entry. The service callback is preferred when it is set, and the message box is the
    // fallback.
    const QString path = node->downloadItem()->filePath();
    if (QFileInfo::exists(path)) {
        m_services.revealFile(path);
    } else if (m_services.warning) {
        m_services.warning(localized("The video could not be found."), QString(), pageWindowFrame());
    } else {
        MGMessageBox::warning(localized("The video could not be found."), QString(), QString(), localized("OK"),
                              QImage(), pageWindowFrame());
    }
    sendCollect(QStringLiteral("Id_Rmenu_LocateConvertedFile"));
}

// ---- rename

void DownloadedViewCtrl::renameTitle()
{
    sendCollect(QStringLiteral("Id_Rmenu_Rename"));
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    // Opens the title for editing only; the file is renamed in changeDidEnd once editing is over.
    // A missing file is dealt with first, as there would be nothing to rename.
    if (!node || !checkSelectedFilesExist(node)) {
        return;
    }
    DownloadedItemViewCtrl* row = rowFor(node);
    // The node may have no row view at the moment, and then nothing is opened.
    if (HMEditTitle* field = row ? row->getTitleTxtField() : nullptr) {
        field->setIsEditable(true);
        field->update();
        field->setFocus();
    }
}

// Takes the edited title through a length limit, a character check and two searches for a clash
// before touching the disk. The record changes only after the disk rename has succeeded. Whatever
// happened, the row is then redrawn from the record, so a refused title gives way to the old one.
void DownloadedViewCtrl::changeDidEnd(const std::shared_ptr<DownloadNode>& node, const QString& title)
{
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return;
    }
    const auto warn = [this](const QString& message, const QString& heading) {
        if (m_services.warning) {
            m_services.warning(message, heading, pageWindowFrame());
        } else {
            MGMessageBox::warning(message, heading, QString(), localized("OK"), QImage(), pageWindowFrame());
        }
    };
    const QString name = title.isNull() ? QString() : MediaListFiles::rightFileNameLength(title);
    bool changed = false;
    if (!MediaListFiles::isRightFileName(name)) {
        // A name without visible characters is dropped without a warning, and the old title comes
        // back.
        if (MediaListFiles::hasVisibleCharacters(name)) {
            warn(localized("A file name cannot contain any of the following characters:? \\ * | \u201c < > : /"),
                 localized("Invalid filename"));
        }
    } else {
        const QString oldPath = record->filePath();
        // The title is edited without its extension, which is put back here: "b" typed for a.mp4
        // gives b.mp4. Without a suffix no dot is added.
        const QString suffix = record->fileSuffix();
        const QString newPath = ModelPaths::appendingPathComponent(ModelPaths::deletingLastPathComponent(oldPath),
                                                                   suffix.isEmpty() ? name : name + u'.' + suffix);
        // An unchanged name must leave first, because the file's own path would otherwise count as
        // taken in the tests below. The database is asked before the disk, so a name held by a
        // listed item is refused even when its file is missing.
        if (newPath == oldPath) {
            // Nothing to do.
        } else if (DataBaseManager::defaultManager().isTheFileInDataBase(newPath)) {
            warn(localized("The file with the name you specified already exists."),
                 localized("Please choose a different name."));
        } else if (newPath.compare(oldPath, Qt::CaseInsensitive) != 0) {
            // This test belongs to names that differ by more than case. Going from Clip.mp4 to
            // clip.mp4 on a file system that ignores case, it would find the file itself and
            // refuse.
            if (QFileInfo::exists(newPath)) {
                warn(localized("The file with the name you specified already exists."),
                     localized("Please choose a different name."));
            } else if (QFile::rename(oldPath, newPath)) {
                // Set after the rename, so that on failure the record still points to the file
                // under its old name.
                record->setFilePath(newPath);
                changed = true;
            } else {
                IM_Logger::share().logInfo("rename %s to %s failed", qUtf8Printable(LoggedValue::capped(oldPath)),
                                           qUtf8Printable(LoggedValue::capped(newPath)));
            }
        } else {
            // Only the letter case differs: a file system that ignores case needs a step between.
            const QString between = ModelPaths::appendingPathComponent(
                ModelPaths::deletingLastPathComponent(oldPath), QUuid::createUuid().toString(QUuid::WithoutBraces));
            if (QFile::rename(oldPath, between)) {
                if (QFile::rename(between, newPath)) {
                    record->setFilePath(newPath);
                    changed = true;
                } else {
                    // The second step failed, so the file gets its old name back to match the
                    // record, which has not been changed.
                    QFile::rename(between, oldPath);
                    IM_Logger::share().logInfo("rename %s to %s failed", qUtf8Printable(LoggedValue::capped(oldPath)),
                                               qUtf8Printable(LoggedValue::capped(newPath)));
                }
            }
        }
    }
    if (DownloadedItemViewCtrl* row = rowFor(node)) {
        if (HMEditTitle* field = row->getTitleTxtField()) {
            // Editing ends here for accepted and refused titles alike.
            field->setIsEditable(false);
        }
        row->displayViewCtroller(record);
    }
    if (changed) {
        // The list of paths is replaced to match the new name before downloadedItemNeedUpdate gets
        // the node.
        record->setVideoPaths({record->filePath()});
        downloadedItemNeedUpdate(node);
    }
    refreshDownloadedTableView();
}

QString DownloadedViewCtrl::modifyImportFileName(const QString& path)
{
    QString name = ModelPaths::fileNameWithoutExtension(path);
    // Each of these characters becomes a space, so a name a:b*c turns into "a b c" before the
    // length limit is applied.
    for (const QChar c : QStringLiteral("*|:\\\"<>?/")) {
        name.replace(c, u' ');
    }
    name = MediaListFiles::rightFileNameLength(name);
    // Both parts go in through one arg() call, so a name that happens to contain %2 is not itself
    // filled in.
    const QString target = ModelPaths::deletingLastPathComponent(path) +
                           QStringLiteral("/%1.%2").arg(name, ModelPaths::pathExtension(path));
    if (target != path && !QFile::rename(path, target)) {
        IM_Logger::share().logInfo("rename %s to %s failed", qUtf8Printable(LoggedValue::capped(path)),
                                   qUtf8Printable(LoggedValue::capped(target)));
    }
    return target;
}

// ---- play

void DownloadedViewCtrl::playVideo(bool fromMenu)
{
    if (fromMenu) {
        sendCollect(QStringLiteral("Id_Rmenu_Play"));
    }
    const DownloadNode::NodeList selected = selectedNodes();
    if (!selected.isEmpty()) {
        // Of several selected rows only the first is started.
        playWillStart(selected.first());
    }
}

void DownloadedViewCtrl::doubleClick()
{
    if (!m_displayNodeArr.isEmpty()) {
        playVideo(false);
    }
}

void DownloadedViewCtrl::playVideoForNotification(const QVariant& sender)
{
    // The sender has to be this list's own table; a notification from another table is ignored.
    if (m_tableView && sender == NotificationCenter::objectRef(m_tableView.data()) && !m_displayNodeArr.isEmpty()) {
        playVideo(false);
    }
}

void DownloadedViewCtrl::playButtonClick()
{
    if (const auto node = findDownloadedNodebyView(m_playButton)) {
        playWillStart(node);
    }
}

void DownloadedViewCtrl::playWillStart(const std::shared_ptr<DownloadNode>& node)
{
    {
        // The lock covers only the index lookup. The file check below can wait on a question to
        // the user, and holding the lock that long would block nextPlayItem and previousItem.
        QMutexLocker lock(&m_nodeLock);
        // The position refers to m_downloadedNodeArr, not to the shown rows, and is -1 for a node
        // not in it. It is stored before the file check, so next and previous continue from this
        // item even when it could not be played.
        m_playingIndex = m_downloadedNodeArr.indexOf(node);
    }
    IM_Logger::share().logInfo("playWillStart:%d", int(m_playingIndex));
    if (!checkSelectedFilesExist(node)) {
        return;
    }
    const QString path = node->downloadItem()->filePath();
    if (m_services.play) {
        m_services.play({path, MediaListFiles::getExternalSubtitleWithFile(path)});
    } else {
        IM_Logger::share().logInfo("no player to play %s", qUtf8Printable(LoggedValue::capped(path)));
    }
}

void DownloadedViewCtrl::startPlayVideo(int32_t downloadID)
{
    // Nothing starts unless some file of the list exists. If one does, the requested item goes to
    // playWillStart even when its own file is missing, and the question about it is put there.
    bool anyPlayable = false;
    for (const auto& node : std::as_const(m_displayNodeArr)) {
        DownloadNode::NodeList candidates{node};
        // Members of a collapsed playlist have no rows of their own, so they are added to the
        // search here.
        candidates += collapsedMembers(node);
        for (const auto& candidate : candidates) {
            // Once one file has been found, the short circuit spares the remaining disk lookups.
            anyPlayable =
                anyPlayable || (candidate->downloadItem() && QFileInfo::exists(candidate->downloadItem()->filePath()));
        }
    }
    if (anyPlayable) {
        if (const auto node = findDownloadedNode(downloadID)) {
            playWillStart(node);
        }
    }
}

std::shared_ptr<MediaPlayerItem> DownloadedViewCtrl::playItemAt(int64_t index) const
{
    // With m_nodeLock held. An index past the end gives none.
    if (index < 0 || index >= m_downloadedNodeArr.size()) {
        return nullptr;
    }
    const auto& record = m_downloadedNodeArr.at(qsizetype(index))->downloadItem();
    return record ? MediaPlayerItem::playItemWithFilePath(record->filePath(), {}) : nullptr;
}

// Of three items, positions 0 and 1 have a next one and 2 has none, although nextPlayItem itself
// would wrap around. A position of -1 counts as standing before the first item.
bool DownloadedViewCtrl::nextPlayItemEnabled()
{
    QMutexLocker lock(&m_nodeLock);
    // Signed: an empty list has no next item.
    return m_playingIndex < int64_t(m_downloadedNodeArr.size()) - 1;
}

std::shared_ptr<MediaPlayerItem> DownloadedViewCtrl::nextPlayItem()
{
    QMutexLocker lock(&m_nodeLock);
    if (m_downloadedNodeArr.isEmpty()) {
        IM_Logger::share().logError("nextPlayItem nextPlayItem:%s", "empty list");
        return nullptr;
    }
    // Each call moves the stored position, so asking twice skips an item. With three items, 2
    // becomes 3 and wraps to 0, while -1 becomes 0.
    ++m_playingIndex;
    if (m_playingIndex >= int64_t(m_downloadedNodeArr.size()) || m_playingIndex < 0) {
        m_playingIndex = 0;
    }
    return playItemAt(m_playingIndex);
}

std::shared_ptr<MediaPlayerItem> DownloadedViewCtrl::previousItem()
{
    QMutexLocker lock(&m_nodeLock);
    if (m_downloadedNodeArr.isEmpty()) {
        IM_Logger::share().logError("previousItem nextPlayItem:%s", "empty list");
        return nullptr;
    }
    // Position 0 becomes -1 and wraps to the last item. The upper test catches a position left
    // beyond the end after the list has become shorter.
    --m_playingIndex;
    if (m_playingIndex < 0 || m_playingIndex >= int64_t(m_downloadedNodeArr.size())) {
        m_playingIndex = int64_t(m_downloadedNodeArr.size()) - 1;
    }
    return playItemAt(m_playingIndex);
}

// ---- delete

void DownloadedViewCtrl::deleteItem(bool fromMenu)
{
    if (fromMenu) {
        sendCollect(QStringLiteral("Id_Rmenu_Delete"));
    }
    if (m_displayNodeArr.isEmpty() || !m_tableView) {
        return;
    }
    QList<int> rows = m_tableView->selectedRowIndexes();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Rows are turned into nodes before anything is removed, since removing entries would shift
    // the row numbers.
    DownloadNode::NodeList nodes;
    for (const int row : rows) {
        if (auto node = shownNodeAt(row)) {
            nodes << node;
        }
    }
    deleteItemArray(nodes);
}

void DownloadedViewCtrl::deleteAll()
{
    sendCollect(QStringLiteral("Id_Rmenu_DeleteAll"));
    if (!m_displayNodeArr.isEmpty()) {
        // A list of its own keeps the set of nodes fixed while the question is open and while
        // removeNodes changes the shown list.
        deleteItemArray(DownloadNode::NodeList(m_displayNodeArr));
    }
}

void DownloadedViewCtrl::downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node)
{
    const int64_t index = indexOfShown(node.get());
    // Selects the row so that the user sees which item the question is about. A node that is not
    // shown has no row to select but is deleted all the same.
    if (index >= 0 && m_tableView) {
        m_tableView->selectRowIndexes({int(index)}, false);
    }
    deleteItemArray({node});
}

void DownloadedViewCtrl::deleteItemWithKeyDown(const QVariant& sender)
{
    // Every list's table posts the same key notification: another table's is not ours.
    if (!m_tableView || sender != NotificationCenter::objectRef(m_tableView.data())) {
        return;
    }
    // The key does not pass through the menu, so the menu's rule for busy items is repeated here:
    // one of them stops the whole deletion with a beep.
    for (const auto& node : selectedNodes()) {
        if (node->downloadItem() && MediaListActions::isBusyStatus(node->downloadItem()->status())) {
            if (m_services.beep) {
                m_services.beep();
            } else {
                QApplication::beep();
            }
            return;
        }
    }
    deleteItem(false);
}

// Settles the answer first, from the question or from the stored choice, then deletes records and,
// if asked to, files. The nodes leave the list in one step at the end.
void DownloadedViewCtrl::deleteItemArray(const DownloadNode::NodeList& nodes)
{
    if (nodes.isEmpty()) {
        return;
    }
    UserDefaults& defaults = UserDefaults::standard();
    // This value stands when the question is switched off and the stored choice does not include
    // the files.
    int answer = DeleteModalWindowCtr::kAnswerRemove;
    if (!defaults.boolForKey(kDoNotRemindDelete4Downloaded)) {
        bool doNotRemind = false;
        if (m_services.confirmDelete) {
            answer = m_services.confirmDelete(pageWindowFrame(), &doNotRemind);
        } else {
            answer = DeleteModalWindowCtr::showDeleteItemsTip(pageWindowFrame());
            // Read straight after the run, because the next showing clears the check box.
            doNotRemind = DeleteModalWindowCtr::doNotRemindNextTime();
        }
        // Leaving before the preferences are written means that "Don't show again" combined with
        // Cancel is not remembered.
        if (answer == DeleteModalWindowCtr::kAnswerCancel) {
            return;
        }
        if (doNotRemind) {
            // Both switches are stored together, so later deletions repeat this choice without
            // asking. A tick with answer 2 stores true twice, and the next deletion takes the
            // files too; with answer 1 the second is false and the files stay.
            defaults.setBool(true, kDoNotRemindDelete4Downloaded);
            defaults.setBool(answer == DeleteModalWindowCtr::kAnswerRemoveWithFiles, kDeleteSrcFile4Downloaded);
        }
    } else if (defaults.boolForKey(kDeleteSrcFile4Downloaded)) {
        answer = DeleteModalWindowCtr::kAnswerRemoveWithFiles;
    }
    const bool withFiles = answer == DeleteModalWindowCtr::kAnswerRemoveWithFiles;
    DownloadNode::NodeList going;
    for (const auto& node : nodes) {
        DownloadNode::NodeList members{node};
        // A collapsed playlist row stands for its members, so they are deleted along with it.
        members += collapsedMembers(node);
        for (const auto& member : members) {
            const auto& record = member->downloadItem();
            // A member can turn up twice, as a node of its own and through its playlist; the
            // second time it is skipped. A node without a record is left in the list.
            if (!record || going.contains(member)) {
                continue;
            }
            // The record object is still needed after this call, since the two paths below are
            // read from it.
            deleteRecord(*record);
            // The converted file is the user's result: it stays.
            if (withFiles) {
                DownloadedItem::deleteFileToTrash(record->subtitlePath());
                DownloadedItem::deleteFileToTrash(record->filePath());
            }
            going << member;
        }
    }
    // Removal waits until the loop is done. The table and the count follow it, so both see the
    // shortened list.
    removeNodes(going);
    refreshDownloadedTableView();
    tellCountChanged();
}

void DownloadedViewCtrl::deleteAllVideoSegment(const QStringList& paths)
{
    if (!paths.isEmpty()) {
        // The whole folder of the first path goes to the trash with everything in it; the other
        // paths are not looked at. Callers must pass segments that share a folder holding nothing
        // else worth keeping.
        QFile::moveToTrash(ModelPaths::deletingLastPathComponent(paths.first()));
    }
}

// ---- clear invalid entries

void DownloadedViewCtrl::collateFile()
{
    sendCollect(QStringLiteral("Id_Rmenu_CollateFiles"));
    const int answer = m_services.askCollate
                           ? m_services.askCollate(pageWindowFrame())
                           : MGMessageBox::questionTitleDefaultButton(
                                 localized("Collating will clear all unavailable tracks that the original files could "
                                           "not be found."),
                                 QString(), localized("Cancel"), localized("Collate"), QImage(), pageWindowFrame());
    // 2 is the second button, Collate; any other answer leaves the list alone.
    if (answer != 2) {
        return;
    }
    // Taken now because the removal below changes the number of rows.
    const qsizetype shownBefore = m_displayNodeArr.size();
    DownloadNode::NodeList missing;
    // Stays -1 when no file is missing, and then the test for moving the selection cannot succeed.
    qsizetype highest = -1;
    {
        // The complete list is searched, not just the shown rows, so members of collapsed
        // playlists are found too. The lock is released before records are deleted and nodes
        // removed.
        QMutexLocker lock(&m_nodeLock);
        for (qsizetype i = 0; i < m_downloadedNodeArr.size(); ++i) {
            const auto& node = m_downloadedNodeArr.at(i);
            // Nodes without a record have no file to look for and are kept.
            if (node->downloadItem() && !QFileInfo::exists(node->downloadItem()->filePath())) {
                missing << node;
                highest = i;
            }
        }
    }
    for (const auto& node : std::as_const(missing)) {
        deleteRecord(*node->downloadItem());
    }
    if (!missing.isEmpty()) {
        removeNodes(missing);
    }
    refreshDownloadedTableView();
    if (highest >= shownBefore && m_tableView && !m_displayNodeArr.isEmpty()) {
        m_tableView->selectRowIndexes({int(m_displayNodeArr.size() - 1)}, false);
    }
    tellCountChanged();
}

// ---- the page URL

void DownloadedViewCtrl::copyURLAction()
{
    sendCollect(QStringLiteral("Id_Rmenu_CopyURL"));
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    if (node) {
        QApplication::clipboard()->setText(node->pageURL());
    }
}

void DownloadedViewCtrl::goToSourcePage()
{
    sendCollect(QStringLiteral("Id_Rmenu_GotoSourcePage"));
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    if (!node || node->pageURL().isEmpty()) {
        return;
    }
    // Strict parsing rejects a link with raw characters such as spaces, which leads to the second
    // attempt below.
    QUrl url(node->pageURL(), QUrl::StrictMode);
    if (!url.isValid()) {
        // Encodes what a URL may not hold and keeps the listed separators, so that scheme, host,
        // path and query can still be told apart: "a b" becomes "a%20b", while ":" and "/" stay.
        url = QUrl::fromEncoded(QUrl::toPercentEncoding(node->pageURL(), "!#$&'()*+,/:;=?@[]~"));
    }
    IM_Logger::share().logInfo("-->>gotoSourcePage:%s", qUtf8Printable(LoggedValue::capped(url.toString())));
    // Only web pages: a stored link must not start a program or open a local file.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        m_services.openURL(url);
    }
}

// ---- playlists

void DownloadedViewCtrl::clickExpandMenuItem()
{
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    const auto group = node ? node->parentNode() : nullptr;
    // The flag belongs to the group, so any member can be the selected row and the whole playlist
    // opens. A node without a playlist name does not open its group.
    if (group && !node->playlistName().isEmpty() && !group->isExtend()) {
        group->setIsExtend(true);
    }
    refreshDownloadedTableView();
}

void DownloadedViewCtrl::clickCollapseMenuItem()
{
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    const auto group = node ? node->parentNode() : nullptr;
    // Collapsing works from any member as well, and asks for no playlist name.
    if (group && group->isExtend()) {
        group->setIsExtend(false);
    }
    refreshDownloadedTableView();
}

// ---- usage counts

void DownloadedViewCtrl::quorvaneHelper(const DownloadedItem& item)
{
    QVHPHelper& helper = QVHPHelper::share();
    // Lower case for the lookup, upper case in the counter's name: a file ending in .Mp4 counts
    // under Id_Vid_Format_MP4. A format outside the list is not counted.
    const QString suffix = item.fileSuffix().toLower();
    static const QStringList kFormats = {QStringLiteral("flv"), QStringLiteral("mp4"), QStringLiteral("webm"),
                                         QStringLiteral("swf"), QStringLiteral("asf")};
    if (kFormats.contains(suffix)) {
        helper.autoCreatedIncreaseDataCollect(QStringLiteral("Id_Vid_Format"),
                                              QStringLiteral("Id_Vid_Format_") + suffix.toUpper());
    }
    // A height in this list is counted under its own name, 720 as "720p"; one outside it, such as
    // 2160, is counted as "4K".
    static const QList<int32_t> kHeights = {240, 360, 480, 720, 1080};
    const int32_t height = item.resolution();
    helper.autoCreatedIncreaseDataCollect(QStringLiteral("Id_Vid_Resolution"), kHeights.contains(height)
                                                                                   ? QStringLiteral("%1p").arg(height)
                                                                                   : QStringLiteral("4K"));
}
