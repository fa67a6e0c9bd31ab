/*
 * Runs the converting list's context menu and the commands behind it: convert, pause, resume,
 * remove, show information, fix metadata and reveal files. The menu items are built once and kept;
 * every right click settles the selection, sets the enabled states and fills the menu again.
 * m_blMegerVideo splits most commands in two: in a merge the whole list shares m_mergerTask,
 * otherwise each row has a task of its own. Commands act on the selected rows and record progress
 * as a converter status on the row. Removing a running row only starts a cancellation, and the row
 * leaves the list later.
 */
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/MediaInformation/IMediaInformationWindow.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Converter/View/ConverterTableView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/ID3Info.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

// The closure holds a plain pointer to this controller, so an item must not be triggered after the
// controller is gone.
std::shared_ptr<CMMenuItem> ConvertingViewCtrl::menuItem(const QString& title, void (ConvertingViewCtrl::*action)())
{
    auto item = CMMenuItem::menuItemWithTitle(title, [this, action](CMMenuItem*) { (this->*action)(); });
    item->setTarget(this);
    return item;
}

// The items are kept in members so that a right click can reorder and enable them without building
// them again, and so that validateCMMenuItem can recognise one by its pointer.
void ConvertingViewCtrl::createRightClickMenu()
{
    m_clickedMenu = std::make_unique<CMMenu>();
    m_clickedMenu->setDelegate(this);
    m_plyMenuItem = menuItem(localized("Play"), &ConvertingViewCtrl::playSelectItem);
    m_cvtMenuItem = menuItem(localized("Convert"), &ConvertingViewCtrl::convertSelectItem);
    m_pusMenuItem = menuItem(localized("Pause"), &ConvertingViewCtrl::pauseSelectItems);
    m_rsmMenuItem = menuItem(localized("Resume"), &ConvertingViewCtrl::resumeSelectItems);
    m_delMenuItem = menuItem(localized("Remove"), &ConvertingViewCtrl::deleteSelectItems);
    m_dAlMenuItem = menuItem(localized("Remove All"), &ConvertingViewCtrl::deleteAllItem);
    m_infMenuItem = menuItem(localized("Media Information"), &ConvertingViewCtrl::infomaitonItem);
    m_fixMetaMenuItem = menuItem(localized("Fix Video Metadata"), &ConvertingViewCtrl::fixMetadataItem);
    m_openSourceMenuItem = menuItem(localized("Open Source Location"), &ConvertingViewCtrl::showSourceInFinderItem);
    m_openOutputMenuItem = menuItem(localized("Open Output Location"), &ConvertingViewCtrl::showOutputInFinderItem);
}

// The menu is detached from its delegate and emptied before it is destroyed. Afterwards
// m_clickedMenu is null, which makes tableViewRightClick return early until createRightClickMenu
// runs again.
void ConvertingViewCtrl::clearRightClickMenu()
{
    if (m_clickedMenu) {
        m_clickedMenu->setDelegate(nullptr);
        m_clickedMenu->removeAllItems();
    }
    m_clickedMenu.reset();
    // The loop goes over the addresses of the members, because resetting copies would leave the
    // members holding their items.
    for (auto* item : {&m_plyMenuItem, &m_cvtMenuItem, &m_pusMenuItem, &m_rsmMenuItem, &m_delMenuItem, &m_dAlMenuItem,
                       &m_infMenuItem, &m_fixMetaMenuItem, &m_openSourceMenuItem, &m_openOutputMenuItem}) {
        item->reset();
    }
}

void ConvertingViewCtrl::tableViewRightClick(const QPoint& point)
{
    IM_Logger::share().logDebug("%s Enter point:%d,%d", __func__, point.x(), point.y());
    if (!m_clickedMenu) {
        return;
    }
    m_clickedMenu->removeAllItems();
    if (m_mediaNodeArray.isEmpty()) {
        return;
    }
    const int row = m_tableView->rowAt(point.y());
    // A click inside the selection keeps it whole, so a command can act on several rows. With rows
    // 1 to 3 selected, a click on row 2 keeps all three, while a click on row 5 selects only row
    // 5. Below the last row rowAt gives -1 and the selection stays as it was.
    if (row >= 0 && !m_tableView->selectionModel()->isRowSelected(row, {})) {
        selectRows({row});
    }
    const auto items = m_blMegerVideo ? resetMergerRightClickMenu() : resetConvertRightClickMenu();
    for (const auto& item : items) {
        m_clickedMenu->addItem(item);
    }
    m_clickedMenu->popUpContextMenuAtLocation(point, m_tableView->viewport());
}

namespace {

QList<std::shared_ptr<CMMenuItem>> ordered(std::initializer_list<std::shared_ptr<CMMenuItem>> items)
{
    QList<std::shared_ptr<CMMenuItem>> list;
    for (const auto& item : items) {
        // A null entry marks the place of a separator, which lets the callers write the menu's
        // layout as one list.
        list << (item ? item : CMMenuItem::separatorItem());
    }
    return list;
}

} // namespace

QList<std::shared_ptr<CMMenuItem>> ConvertingViewCtrl::resetConvertRightClickMenu()
{
    // The items are reused between clicks, so each starts enabled again; otherwise a state
    // switched off by the last click would stick. With no row selected nothing below changes this.
    for (const auto& item : {m_plyMenuItem, m_cvtMenuItem, m_pusMenuItem, m_rsmMenuItem, m_delMenuItem, m_dAlMenuItem,
                             m_infMenuItem, m_fixMetaMenuItem, m_openSourceMenuItem, m_openOutputMenuItem}) {
        item->setEnabled(true);
    }
    const auto rows = selectedRows();
    if (rows.size() == 1) {
        const auto task = rows.first()->converterItem();
        // Having a task at all rules out Convert, whatever state the task is in. Pause needs a
        // task that is neither stopped nor paused, and Resume a paused one, so the two are never
        // enabled together for a single row.
        m_cvtMenuItem->setEnabled(!task);
        m_pusMenuItem->setEnabled(task && !task->isStop() && !task->isPaused());
        m_rsmMenuItem->setEnabled(task && task->isPaused());
        m_openOutputMenuItem->setEnabled(task && task->state() == ConvertTaskStateSucceeded);
    } else if (rows.size() > 1) {
        // With several rows a command is enabled as soon as one of them can take it. The convert,
        // pause and resume commands then pass over the rows that cannot.
        m_cvtMenuItem->setEnabled(isSelectItemsCanConvert());
        m_pusMenuItem->setEnabled(isSelectItemsCanPause());
        m_rsmMenuItem->setEnabled(isSelectItemsCanResume());
        m_openOutputMenuItem->setEnabled(isSelectItemsHasFinished());
    }
    return ordered({m_plyMenuItem, m_cvtMenuItem, nullptr, m_pusMenuItem, m_rsmMenuItem, nullptr, m_delMenuItem,
                    m_dAlMenuItem, nullptr, m_infMenuItem, m_fixMetaMenuItem, nullptr, m_openSourceMenuItem,
                    m_openOutputMenuItem});
}

// Here the enabled states follow the shared merge task rather than the selected rows, except for
// Open Output Location, which also looks at a single selected row.
QList<std::shared_ptr<CMMenuItem>> ConvertingViewCtrl::resetMergerRightClickMenu()
{
    for (const auto& item : {m_plyMenuItem, m_cvtMenuItem, m_pusMenuItem, m_rsmMenuItem, m_delMenuItem, m_dAlMenuItem,
                             m_infMenuItem, m_fixMetaMenuItem, m_openSourceMenuItem, m_openOutputMenuItem}) {
        item->setEnabled(true);
    }
    if (m_isConvertAllRuning) {
        m_cvtMenuItem->setEnabled(false);
        // Exactly one of Pause and Resume stays enabled during a run. If the run has no task yet
        // it counts as not paused, so Pause is the one left.
        if (m_mergerTask && m_mergerTask->isPaused()) {
            m_pusMenuItem->setEnabled(false);
        } else {
            m_rsmMenuItem->setEnabled(false);
        }
        m_delMenuItem->setEnabled(false);
        m_dAlMenuItem->setEnabled(false);
        m_openOutputMenuItem->setEnabled(false);
    } else {
        m_pusMenuItem->setEnabled(false);
        m_rsmMenuItem->setEnabled(false);
        bool output = m_mergerTask && m_mergerTask->state() == ConvertTaskStateSucceeded;
        const auto rows = selectedRows();
        // A single selected row must belong to the finished merge, since a row may be in the list
        // without being part of that output. With no row or several rows selected, the task's
        // success alone decides.
        if (output && rows.size() == 1) {
            const auto merged = m_mergerTask->mediaItem();
            const auto item = rows.first()->mediaItem();
            output = merged && item && merged->children().contains(item);
        }
        m_openOutputMenuItem->setEnabled(output);
    }
    return ordered({m_plyMenuItem, m_cvtMenuItem, nullptr, m_pusMenuItem, m_rsmMenuItem, nullptr, m_delMenuItem,
                    m_dAlMenuItem, nullptr, m_infMenuItem, m_fixMetaMenuItem, nullptr, m_openSourceMenuItem,
                    m_openOutputMenuItem});
}

bool ConvertingViewCtrl::validateCMMenuItem(CMMenuItem* item)
{
    if (!item) {
        return false;
    }
    // Metadata support depends on the row and is therefore tested here, on top of the state set
    // when the menu was filled. Other items just report that state, as does this one when no row
    // is selected.
    const auto row = selectedRow();
    if (row && item == m_fixMetaMenuItem.get()) {
        return item->isEnabled() && row->mediaItem() && row->mediaItem()->supportMetadata();
    }
    return item->isEnabled();
}

bool ConvertingViewCtrl::isSelectItemsCanConvert() const
{
    const auto rows = selectedRows();
    // An empty selection gives false, as any_of does on an empty range; the three tests that
    // follow behave the same way.
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !row->converterItem(); });
}

bool ConvertingViewCtrl::isSelectItemsCanPause() const
{
    const auto rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        const auto task = row->converterItem();
        return task && !task->isStop() && !task->isPaused();
    });
}

bool ConvertingViewCtrl::isSelectItemsCanResume() const
{
    const auto rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        const auto task = row->converterItem();
        return task && task->isPaused();
    });
}

bool ConvertingViewCtrl::isSelectItemsHasFinished() const
{
    const auto rows = selectedRows();
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) {
        const auto task = row->converterItem();
        return task && task->state() == ConvertTaskStateSucceeded;
    });
}

void ConvertingViewCtrl::convertSelectItem()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    if (m_blMegerVideo) {
        // A merge converts the whole list, so the selection plays no part, and a second start
        // during a run is ignored.
        if (!m_isConvertAllRuning) {
            startConverterAll();
        }
        return;
    }
    for (const auto& row : selectedRows()) {
        // Rows in any other status are skipped, so a mixed selection starts only those that are
        // ready.
        if (row->converterStatus() == ConverterStatusReady) {
            mediaItemStartConverter(row.get());
        }
    }
}

// Accepts a null row and a row without a task, logging state -1 for both. The status changes only
// together with the task, so a row that is already paused or stopped keeps the status it shows.
void ConvertingViewCtrl::mediaItemwillPause(MediaItemViewCtr* row)
{
    const auto task = row ? row->converterItem() : nullptr;
    IM_Logger::share().logDebug("%s Enter convertTask state:%d", __func__, task ? int(task->state()) : -1);
    if (task && !task->isPaused() && !task->isStop()) {
        task->pause();
        row->setConverterStatus(ConverterStatusPaused);
    }
}

void ConvertingViewCtrl::mediaItemwillResume(MediaItemViewCtr* row)
{
    const auto task = row ? row->converterItem() : nullptr;
    IM_Logger::share().logDebug("%s Enter convertTask state:%d", __func__, task ? int(task->state()) : -1);
    if (task && task->isPaused()) {
        task->resume();
        row->setConverterStatus(ConverterStatusConverting);
    }
}

void ConvertingViewCtrl::pauseSelectItems()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    if (m_blMegerVideo) {
        if (m_isConvertAllRuning && m_mergerTask) {
            m_mergerTask->pause();
            // The merge shows its progress on one row, at m_mergerIndex. The task is paused even
            // if that row cannot be found.
            if (const auto row = rowAt(m_mergerIndex)) {
                row->setConverterStatus(ConverterStatusPaused);
            }
        }
        return;
    }
    for (const auto& row : selectedRows()) {
        mediaItemwillPause(row.get());
    }
}

void ConvertingViewCtrl::resumeSelectItems()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    if (m_blMegerVideo) {
        if (m_isConvertAllRuning && m_mergerTask) {
            m_mergerTask->resume();
            if (const auto row = rowAt(m_mergerIndex)) {
                row->setConverterStatus(ConverterStatusConverting);
            }
        }
        return;
    }
    for (const auto& row : selectedRows()) {
        mediaItemwillResume(row.get());
    }
}

void ConvertingViewCtrl::mediaItemwillCancel(MediaItemViewCtr* row)
{
    const auto task = row ? row->converterItem() : nullptr;
    IM_Logger::share().logDebug("%s Enter convertTask state:%d", __func__, task ? int(task->state()) : -1);
    if (task) {
        // The status is set before the cancel, so that a status set in response to the
        // cancellation is not overwritten afterwards.
        row->setConverterStatus(ConverterStatusCancelling);
        task->cancel();
    }
}

void ConvertingViewCtrl::mediaItemWillDelete(MediaItemViewCtr* row)
{
    // A request for a single row asks the user first; the bulk commands ask once themselves and
    // pass false instead.
    mediaItemWillDelete(row, true);
}

void ConvertingViewCtrl::mediaItemWillDelete(MediaItemViewCtr* rawRow, bool askDelete)
{
    // The shared pointer keeps the row alive to the end of this method, even when the list lets go
    // of it on the way.
    const auto row = sharedRow(rawRow);
    if (!row) {
        return;
    }
    const auto task = row->converterItem();
    // Only a row whose own task has started and not yet stopped takes the delayed path. Rows
    // without a task, with an unstarted or a stopped one, and all rows in merge mode are removed
    // at once.
    if (!m_blMegerVideo && task && !task->isStop() && task->state() != ConvertTaskStateNotStarted) {
        IM_Logger::share().logInfo("%s Will delete item after stop", __func__);
        // A task that is neither active nor paused at this point is in an unexpected state, so the
        // request is refused and the row stays.
        if (!task->isActive() && !task->isPaused()) {
            IM_Logger::share().logError("%s Task Convert State:%d is error!", __func__, int(task->state()));
            return;
        }
        // Only an active task brings up the question; a paused one is cancelled and removed
        // without asking.
        if (task->isActive() && askDelete && !isDeleteByAskWhenRunning()) {
            return;
        }
        // The row stays until the engine reports the cancellation, then goes.
        row->setWillDelete();
        row->setConverterStatus(ConverterStatusDeleting);
        task->cancel();
        return;
    }
    // A waiting row will never run now, so the dock progress is told that one is finished.
    if (!m_blMegerVideo && task && row->isWaiting()) {
        DockProcessSetter::sharedDockProcessSetter().dockFinishOneWithEndWhenAllFinished();
    }
    mediaItemDidDelete(row.get());
}

bool ConvertingViewCtrl::isDeleteByAskWhenRunning()
{
    // The answer 1 means Delete; any other answer leaves the list alone.
    return MGMessageBox::questionTitleDefaultButton(
               localized("Are you sure you want to delete the item(s) from the list?"), QString(), localized("Delete"),
               localized("Cancel"), QImage(), listWindowFrame()) == 1;
}

namespace {

// Decides whether a bulk removal has to ask first. A row waiting its turn counts as busy even
// though its task is not active yet.
bool waitingOrActive(const MediaItemViewCtr& row)
{
    const auto task = row.converterItem();
    return row.isWaiting() || (task && task->isActive());
}

} // namespace

void ConvertingViewCtrl::deleteSelectItems()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    const auto rows = selectedRows();
    // One question covers the whole selection, and one busy row is enough to raise it. Declining
    // keeps every row, including the idle ones.
    if (std::any_of(rows.begin(), rows.end(), [](const auto& row) { return waitingOrActive(*row); }) &&
        !isDeleteByAskWhenRunning()) {
        return;
    }
    for (const auto& row : rows) {
        mediaItemWillDelete(row.get(), false);
    }
}

void ConvertingViewCtrl::deleteAllItem()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // The loop works on a copy, because removing a row may change m_mediaNodeArray while it is
    // being walked.
    const auto rows = m_mediaNodeArray;
    if (std::any_of(rows.begin(), rows.end(), [](const auto& row) { return waitingOrActive(*row); }) &&
        MGMessageBox::questionTitleDefaultButton(localized("Are you sure you want to delete all item(s)?"), QString(),
                                                 localized("Delete"), localized("Cancel"), QImage(),
                                                 listWindowFrame()) != 1) {
        return;
    }
    for (const auto& row : rows) {
        mediaItemWillDelete(row.get(), false);
    }
}

void ConvertingViewCtrl::renameSelectItem()
{
    if (const auto row = selectedRow()) {
        row->renameDisplayName();
    }
}

void ConvertingViewCtrl::infomaitonItem()
{
    const auto row = selectedRow();
    if (!row || !row->mediaItem()) {
        return;
    }
    if (!m_infoWindow) {
        // Made on first use and kept: the window is built whole when made.
        m_ownInfoWindow = IMediaInformationWindow::make();
        m_infoWindow = m_ownInfoWindow.get();
    }
    m_infoWindow->showInformation(row->mediaItem(), listWindowFrame());
}

// Both the menu command and the row's own request end here. The caller must have checked that the
// row has a media item and must keep the row alive, as it is used again once the editor has
// closed.
void ConvertingViewCtrl::postFixMetadata(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    QVariantMap info{{kToolBoxItemTypeKey, quint64(ToolBoxToolFixMetadata)},
                     {kToolBoxMediaItemKey, QVariant::fromValue(item)},
                     {kToolBoxSyncKey, true}};
    // The picture entry is left out when the item has none, so the receiver has to cope without
    // that key.
    if (!item->thumbnailPath().isEmpty()) {
        info.insert(kToolBoxOriginImageKey, item->thumbnailPath());
    }
    // Delivered on this thread: the editor has closed when this returns.
    NotificationCenter::defaultCenter().postNotification(kToolBoxSwitchViewNotification,
                                                         QVariant::fromValue<QObject*>(this), info);
    // The title is read after the post so that it includes what the editor changed. An empty title
    // leaves the row's name as it is.
    const QString title = item->id3Info()->title;
    if (!title.isEmpty()) {
        mediaitemDidChange(&row, title);
    }
}

void ConvertingViewCtrl::fixMetadataItem()
{
    const auto row = selectedRow();
    if (row && row->mediaItem()) {
        postFixMetadata(*row);
    }
}

void ConvertingViewCtrl::mediaItemWillSearchMetaDataInfo(MediaItemViewCtr* rawRow)
{
    // Holding a shared pointer keeps the row valid while the editor is open, since postFixMetadata
    // returns only after it closes.
    const auto row = sharedRow(rawRow);
    if (!row || !row->mediaItem()) {
        IM_Logger::share().logInfo("Empty mediaItem when click media item...");
        return;
    }
    postFixMetadata(*row);
}

void ConvertingViewCtrl::showSourceInFinderItem()
{
    const auto row = selectedRow();
    if (row && row->mediaItem()) {
        m_revealFile(row->mediaItem()->mediaPath());
    }
}

void ConvertingViewCtrl::showOutputInFinderItem()
{
    if (m_blMegerVideo) {
        // A merge has a file to show only once it has succeeded; before that the command does
        // nothing.
        if (m_mergerTask && m_mergerTask->state() == ConvertTaskStateSucceeded) {
            m_revealFile(m_mergerTask->outputFile());
        }
        return;
    }
    const auto row = selectedRow();
    if (!row || !row->mediaItem()) {
        return;
    }
    // The task's file: after a run the row's title is restored and may name another file.
    const auto task = row->converterItem();
    // Without a task the path is worked out from the item, so it names the place where the output
    // would go.
    m_revealFile(task ? task->outputFile() : MediaItemExtended::outputFilePath(*row->mediaItem()));
}
