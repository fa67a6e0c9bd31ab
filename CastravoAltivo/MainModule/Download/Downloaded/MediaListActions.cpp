/*
 * Asks the user about missing files and deletions, detaches hover views that rows share, and works
 * out which table rows hold widgets. A deletion goes through deleteConfirmed, which asks only
 * while the stored reminder key is off. RowWindow::begin records a first row that isPlaced and
 * needsReload both measure against, so it has to run before a pass over the rows.
 */
#include "MainModule/Download/Downloaded/MediaListActions.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

} // namespace

namespace MediaListActions {

QString missingFileMessage()
{
    return localized("The video could not be used because the original file could not be found. ") + QLatin1Char('\n') +
           localized("Would you like to locate it or remove it from the list?");
}

int askMissingFile(const QString& fileName, const QRect& parentRect)
{
    return MGMessageBox::questionTitleNote(missingFileMessage(), QString(), fileName, localized("Locate"),
                                           localized("Remove"), localized("Cancel"), QImage(), parentRect);
}

int confirmDelete(bool all, const QRect& parentRect, bool* doNotRemind)
{
    const int answer = all ? DeleteModalWindowCtr::showDeleteAllItemsTipHiddenCheck(parentRect)
                           : DeleteModalWindowCtr::showDeleteItemsTipHiddenCheck(parentRect);
    if (doNotRemind) {
        *doNotRemind = DeleteModalWindowCtr::doNotRemindNextTime();
    }
    return answer;
}

bool deleteConfirmed(const QString& remindKey, bool all, const QRect& parentRect, const ConfirmDelete& confirm)
{
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolForKey(remindKey)) {
        return true;
    }
    bool doNotRemind = false;
    if ((confirm ? confirm : ConfirmDelete(confirmDelete))(all, parentRect, &doNotRemind) == 0) {
        return false;
    }
    // Reached only after a yes: ticking the box and then cancelling leaves the key off, so the
    // question comes back next time.
    if (doNotRemind) {
        defaults.setBool(true, remindKey);
    }
    return true;
}

void takeBackActionView(DownloadedActionViewCtrl* actionView)
{
    if (!actionView) {
        return;
    }
    if (QWidget* bar = actionView->view(); bar && bar->parentWidget()) {
        // Hidden first, because a widget without a parent is a window of its own; detached,
        // because Qt deletes children along with their parent row.
        bar->hide();
        bar->setParent(nullptr);
    }
    actionView->setDelegate(nullptr);
}

void takeBackPlayButton(QWidget* playButton)
{
    if (playButton && playButton->parentWidget()) {
        playButton->hide();
        playButton->setParent(nullptr);
    }
}

bool isBusyStatus(int32_t status)
{
    return status == 1 || status == 2 || status == 4;
}

void RowWindow::begin(const DownloadTableView* table)
{
    m_first = std::max(0, table ? table->rowAt(0) : -1) - kMargin;
}

bool RowWindow::isPlaced(const DownloadTableView* table, int row) const
{
    // Dividing by the smallest row height overestimates the count, so taller rows cannot leave a
    // gap. With height 81 and an 810 pixel viewport this gives 11; with row 20 on top, rows 16 to
    // 35 are placed.
    const int visible = table ? table->viewport()->height() / m_rowHeight + 1 : 0;
    return row >= m_first && row <= m_first + visible + 2 * kMargin;
}

bool RowWindow::needsReload(const DownloadTableView* table) const
{
    // A shift of the top row by one is enough; scrolling within the same top row changes nothing.
    return table && std::max(0, table->rowAt(0)) - kMargin != m_first;
}

} // namespace MediaListActions
