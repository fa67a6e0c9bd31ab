// The finished list's hand-offs to other pages (the main window takes them by notification), the
// show-file and transfer pop-ups, and the hover controls over the rows.
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/SuggestionWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrlDelegate.h"
#include "MainModule/Download/Downloaded/MediaListActions.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QWidget>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Items in either state are held back from the hand-offs by handOffItems.
bool isBusyTask(uint64_t taskStatus)
{
    return taskStatus == DownloadedItemTaskStatusWaiting || taskStatus == DownloadedItemTaskStatusRunning;
}

// The states transferConvertedFile accepts. Stopping an item in 6 or 7 moves it to 5, so it stays
// accepted afterwards.
bool isConvertedStatus(int32_t status)
{
    return status == 5 || status == 6 || status == 7;
}

// The list travels as the notification's object inside a QVariant, so an observer has to unpack it
// as DownloadedItemList. An empty list is posted as well.
void post(const QString& name, const MainWindowHandOff::DownloadedItemList& items, const QVariantMap& userInfo = {})
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant::fromValue(items), userInfo);
}

// The pop-ups' rows, their type and size.
struct PopUpLook {
    QStringList rows;
    // 1 for show file, 0 for transfer. popViewDidClickAtRow branches on these numbers and on the
    // row position, so the rows' order and the types must change together with it.
    int64_t type;
    QSize size;
};
PopUpLook popUpLook(bool showFile)
{
    if (showFile) {
        return {{localized("Show downloaded file"), localized("Show converted file")}, 1, {260, 80}};
    }
    return {{localized("Transfer downloaded file"), localized("Transfer converted file")}, 0, {274, 80}};
}

} // namespace

// Collects the records behind the nodes in their given order, dropping missing, busy and repeated
// ones. A collapsed header H with members A and B, B still running, gives H and A.
QList<std::shared_ptr<DownloadedItem>> DownloadedViewCtrl::handOffItems(const DownloadNode::NodeList& nodes)
{
    QList<std::shared_ptr<DownloadedItem>> items;
    const auto take = [&items](const std::shared_ptr<DownloadNode>& node) {
        const auto& record = node->downloadItem();
        // Compares the pointers, so a record reached both through its header and through its own
        // node is taken once.
        if (record && !isBusyTask(record->taskStatus()) && !items.contains(record)) {
            items << record;
        }
    };
    for (const auto& node : nodes) {
        take(node);
        // A collapsed header stands for its whole playlist.
        for (const auto& member : collapsedMembers(node)) {
            take(member);
        }
    }
    return items;
}

// The selection hand-offs send no start frame; the single-row versions below add one.
void DownloadedViewCtrl::addToConverterItem()
{
    post(MainWindowHandOff::kAddToConverterNotification, handOffItems(selectedNodes()));
}

void DownloadedViewCtrl::addToBurnItem()
{
    post(MainWindowHandOff::kAddToBurnNotification, handOffItems(selectedNodes()));
}

void DownloadedViewCtrl::addToEditItem()
{
    post(MainWindowHandOff::kAddToEditNotification, handOffItems(selectedNodes()));
}

void DownloadedViewCtrl::transferItem()
{
    post(MainWindowHandOff::kAddToTransferNotification, handOffItems(selectedNodes()));
}

// Goes through handOffItems like the selection does, so a collapsed header still sends its whole
// playlist and a busy item gives an empty list.
void DownloadedViewCtrl::downloadedItemAddToConverter(const std::shared_ptr<DownloadNode>& node)
{
    if (!node) {
        return;
    }
    // A node may have no row view at the moment. The frame key is still sent then, with an empty
    // rectangle.
    DownloadedItemViewCtrl* row = rowFor(node);
    post(
        MainWindowHandOff::kAddToConverterNotification, handOffItems({node}),
        {{MainWindowHandOff::kAminFrame, MainWindowHandOff::stringFromRect(row ? row->getAminStartFrame() : QRect())}});
}

void DownloadedViewCtrl::downloadedItemAddToTransfer(const std::shared_ptr<DownloadNode>& node)
{
    if (!node) {
        return;
    }
    DownloadedItemViewCtrl* row = rowFor(node);
    post(
        MainWindowHandOff::kAddToTransferNotification, handOffItems({node}),
        {{MainWindowHandOff::kAminFrame, MainWindowHandOff::stringFromRect(row ? row->getAminStartFrame() : QRect())}});
}

// ---- the pop-ups

void DownloadedViewCtrl::clickShowFileButton(int row)
{
    const auto node = shownNodeAt(row);
    if (!node || !m_tableView) {
        return;
    }
    m_tableView->selectRowIndexes({row}, false);
    showFileMenuForItem(node);
}

void DownloadedViewCtrl::transferButtonDidClicked(int row)
{
    const auto node = shownNodeAt(row);
    if (!node || !m_tableView) {
        return;
    }
    // The row is selected before the menu opens because the menu's actions work on the table's
    // selection, not on the node passed here.
    m_tableView->selectRowIndexes({row}, false);
    showTransferMenuForItem(node);
}

void DownloadedViewCtrl::showFileMenuForItem(const std::shared_ptr<DownloadNode>& node)
{
    showPopUp(node, true);
}

void DownloadedViewCtrl::showTransferMenuForItem(const std::shared_ptr<DownloadNode>& node)
{
    showPopUp(node, false);
}

// Builds one pop-up for either menu; showFile picks its texts, type and size. Without a row view
// there is nothing to anchor to and no menu appears.
void DownloadedViewCtrl::showPopUp(const std::shared_ptr<DownloadNode>& node, bool showFile)
{
    DownloadedItemViewCtrl* row = rowFor(node);
    if (!row || !row->view()) {
        return;
    }
    const PopUpLook look = popUpLook(showFile);
    // Removes a pop-up still open from an earlier click; deleting null does nothing.
    delete m_popupWindow.data();
    // Centred under the row's show-in-folder button.
    QWidget* anchor = row->showFinderButton() ? static_cast<QWidget*>(row->showFinderButton()) : row->view();
    const QPoint origin = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // Half the pop-up's width is taken off and half the button's added. For a button 20 wide at x
    // 500 and a pop-up 260 wide, the left edge is 500 - 130 + 10 = 380, so both centres lie at
    // 510.
    const QRect content(QPoint(origin.x() - look.size.width() / 2 + anchor->width() / 2, origin.y()), look.size);
    m_popupWindow = new SuggestionWindow(content);
    m_popupWindow->setAttribute(Qt::WA_DeleteOnClose);
    auto* pop = new MTArrowPopView(QStringLiteral("findlist_t"), QStringLiteral("findlist_m"),
                                   QStringLiteral("findlist_b"), true, m_popupWindow);
    for (const QString& text : look.rows) {
        pop->addOneRowString(text);
    }
    pop->setType(look.type);
    pop->setDelegate(this);
    pop->setGeometry(QRect(QPoint(0, 0), look.size));
    m_popupWindow->beginFakeMenu();
}

// Closes the pop-up first, then runs the action chosen by type and row. Any row other than 0
// counts as the converted file.
void DownloadedViewCtrl::popViewDidClickAtRow(MTArrowPopView* view, int64_t row, int64_t type)
{
    if (view) {
        // Once a row is chosen, the view no longer points back at this controller.
        view->setDelegate(nullptr);
    }
    if (m_popupWindow) {
        m_popupWindow->endFakeMenu();
    }
    if (type == 0) {
        if (row == 0) {
            transferDownloadedFile();
        } else {
            transferConvertedFile();
        }
    } else if (row == 0) {
        showInFinder();
    } else {
        locateFile();
    }
}

// Sends the downloaded files of the whole selection, leaving out nodes that fail
// checkSelectedFilesExist. The false flag marks them as originals; transferConvertedFile passes
// true.
void DownloadedViewCtrl::transferDownloadedFile()
{
    // The transfer interface is optional for the delegate. The cast gives null when it is absent,
    // and the request ends there.
    auto* transfer = dynamic_cast<DownloadedTransferDelegate*>(m_delegate);
    if (!transfer) {
        return;
    }
    QList<std::shared_ptr<DownloadedItem>> items;
    for (const auto& node : selectedNodes()) {
        if (checkSelectedFilesExist(node)) {
            items << node->downloadItem();
        }
    }
    if (!items.isEmpty()) {
        transfer->transferFileByItems(items, false);
    }
}

// Works on the table's one selected row, unlike transferDownloadedFile, which takes the whole
// selection.
void DownloadedViewCtrl::transferConvertedFile()
{
    const auto node = m_tableView ? shownNodeAt(m_tableView->selectedRow()) : nullptr;
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return;
    }
    if (!isConvertedStatus(record->status())) {
        IM_Logger::share().logInfo("<<状态不匹配>>");
        return;
    }
    // The status only says that a conversion took place; the file may have been moved or deleted
    // since, so the disk is asked at the time of the click.
    if (QFileInfo::exists(record->covertedFilePath())) {
        if (auto* transfer = dynamic_cast<DownloadedTransferDelegate*>(m_delegate)) {
            transfer->transferFileByItems({record}, true);
        }
    } else if (m_services.warning) {
        m_services.warning(localized("The video could not be found."), QString(), pageWindowFrame());
    } else {
        MGMessageBox::warning(localized("The video could not be found."), QString(), QString(), localized("OK"),
                              QImage(), pageWindowFrame());
    }
}

// ---- hover controls

void DownloadedViewCtrl::tableViewMouseMoved(DownloadTableView* table, const QPointF& position)
{
    const int row = table ? table->rowAtPoint(position) : -1;
    const auto node = shownNodeAt(row);
    if (!node) {
        MediaListActions::takeBackActionView(m_downloadedActionViewCtrl);
        MediaListActions::takeBackPlayButton(m_playButton);
        return;
    }
    showActionViewForItem(node, row);
}

void DownloadedViewCtrl::showActionViewForItem(const std::shared_ptr<DownloadNode>& node, int)
{
    DownloadedItemViewCtrl* row = rowFor(node);
    if (!row || !row->view() || !m_downloadedActionViewCtrl) {
        return;
    }
    QWidget* bar = m_downloadedActionViewCtrl->view();
    // Moves within the same row leave the bar where it is. On a new row it is taken back from the
    // old one before being added.
    if (bar && bar->parentWidget() != row->view()) {
        MediaListActions::takeBackActionView(m_downloadedActionViewCtrl);
        row->addActionView(m_downloadedActionViewCtrl);
    }
    // Tests for any ancestor, since the play button may sit deeper inside the row than as its
    // direct child.
    if (m_playButton && !row->view()->isAncestorOf(m_playButton)) {
        row->addPlayBtn(m_playButton);
    }
}

void DownloadedViewCtrl::tableViewMouseExited(DownloadTableView*)
{
    MediaListActions::takeBackActionView(m_downloadedActionViewCtrl);
}

// Gives the row's rectangle in the coordinates of the table's window, not of the screen, or an
// empty one when the node is not shown.
QRect DownloadedViewCtrl::rectForDownloadItem(const std::shared_ptr<DownloadNode>& node) const
{
    const int64_t index = indexOfShown(node.get());
    if (index < 0 || !m_tableView) {
        return QRect();
    }
    const QRect inViewport = m_tableView->visualRect(m_tableView->model()->index(int(index), 0));
    QWidget* window = m_tableView->window();
    // visualRect is relative to the viewport, so the corner is mapped from there; the size needs
    // no change. A row 180 down a viewport that sits at (200, 100) in the window gives (200, 280).
    return QRect(m_tableView->viewport()->mapTo(window, inViewport.topLeft()), inViewport.size());
}

void DownloadedViewCtrl::dledScrollRowToVisible(double rowHeight)
{
    if (!m_tableView || m_tableView->selectedRowIndexes().isEmpty()) {
        return;
    }
    // Takes all rows to be rowHeight pixels high: first selected row 12 at 60.5 gives 726. The
    // scroll bar clamps values beyond its range, so rows near the end stop short of the top.
    m_tableView->verticalScrollBar()->setValue(int(m_tableView->selectedRowIndexes().first() * rowHeight));
}
