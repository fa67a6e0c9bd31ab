#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class DownloadTableView;
class DownloadedActionViewCtrl;
class QWidget;

// What the media lists (converted, transfer) do alike around their rows. GUI thread.
namespace MediaListActions {

// The question for a row whose file is gone, and the box that asks it with the file name as note:
// 1 Locate, 2 Remove, 3 Cancel (0 when closed otherwise).
QString missingFileMessage();
int askMissingFile(const QString& fileName, const QRect& parentRect);
// The delete confirmation without its file check box: 0 to cancel; `doNotRemind` set from its box.
int confirmDelete(bool all, const QRect& parentRect, bool* doNotRemind);
using ConfirmDelete = std::function<int(bool all, const QRect& parentRect, bool* doNotRemind)>;
// Whether the rows may go: at once while the user default `remindKey` is on, else after `confirm`
// (confirmDelete when empty) said yes, turning the key on when its box was ticked.
bool deleteConfirmed(const QString& remindKey, bool all, const QRect& parentRect, const ConfirmDelete& confirm);
// The list's shared hover views leave their row (hidden, without a parent); either may be null.
void takeBackActionView(DownloadedActionViewCtrl* actionView);
void takeBackPlayButton(QWidget* playButton);

// Stored statuses during which an entry may not be deleted, renamed or played.
bool isBusyStatus(int32_t status);

// Which rows of a list's table hold their widgets: those near the visible part, so a long list
// makes a row's widget only when the row is first scrolled to. The list asks `begin` when the
// table counts its rows, `isPlaced` for each row, and `needsReload` after a scroll.
class RowWindow {
public:
    explicit RowWindow(int minimumRowHeight) : m_rowHeight(minimumRowHeight) {}
    void begin(const DownloadTableView* table);
    bool isPlaced(const DownloadTableView* table, int row) const;
    bool needsReload(const DownloadTableView* table) const;

private:
    // Rows placed beyond the visible ones on each side, so short scrolls show rows at once.
    static constexpr int kMargin = 4;
    int m_rowHeight;
    int m_first = 0;
};

} // namespace MediaListActions
