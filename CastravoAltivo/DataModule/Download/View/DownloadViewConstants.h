#pragma once

#include <QString>

// Posted by a DownloadTableView on the GUI thread, object NotificationCenter::objectRef(table), no
// user info: the Backspace or Delete key, and the Space bar. Each list observes them for its own
// table only.
inline const QString kDeleteNotification = QStringLiteral("DeleteNotification");
inline const QString kSpaceDownNotification = QStringLiteral("SpaceDownNotification");
