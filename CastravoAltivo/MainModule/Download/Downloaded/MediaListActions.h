#pragma once

#include <QRect>
#include <QString>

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
// The list's shared hover views leave their row (hidden, without a parent); either may be null.
void takeBackActionView(DownloadedActionViewCtrl* actionView);
void takeBackPlayButton(QWidget* playButton);

} // namespace MediaListActions
