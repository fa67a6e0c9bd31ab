#pragma once

#include <QString>

// Posted by a downloading row, no object: a playlist was expanded or collapsed and the list
// shows its rows again.
inline const QString kRefreshDownlodingDisplayData = QStringLiteral("RefreshDownlodingDisplayData");
// Posted by a click on a failed row's status line; nothing observes it.
inline const QString kGotoRecordViewNotification = QStringLiteral("GotoRecordViewNotification");
// Info.plist array of the sites whose videos need the user's own browser login.
inline const QString kInfoPlistBrowserLoginSiteHosts = QStringLiteral("BrowserLoginSiteHosts");
