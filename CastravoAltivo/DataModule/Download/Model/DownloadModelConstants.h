#pragma once

#include <QString>

// Posted (no object, no user info) on the GUI thread after each successful download-then-convert
// conversion; the main window's after-tasks scheduler observes it.
inline const QString kTimeForScheduledTask = QStringLiteral("TimeForScheduledTask");

// The lists' do-not-remind switches of the delete confirmation, booleans in the user defaults: while
// one is YES its list deletes without asking. The finished-downloads list also remembers whether
// the files went too ("kDeleteSrcFile4Downloaded", YES when the remembered answer was 2). The
// Preferences window's Reset Warnings turns them off.
inline const QString kDoNotRemindDelete4Downloaded = QStringLiteral("kDoNotRemindDelete4Downloaded");
inline const QString kDeleteSrcFile4Downloaded = QStringLiteral("kDeleteSrcFile4Downloaded");
inline const QString kDoNotRemindDelete4Converted = QStringLiteral("kDoNotRemindDelete4Converted");
inline const QString kDoNotRemindDeleteAll4Converted = QStringLiteral("kDoNotRemindDeleteAll4Converted");
inline const QString kDoNotRemindDelete4Transfer = QStringLiteral("kDoNotRemindDelete4Transfer");
inline const QString kDoNotRemindDeleteAll4Transfer = QStringLiteral("kDoNotRemindDeleteAll4Transfer");

// Posted (no object) by a finished-downloads row whose playlist was expanded or collapsed; the
// finished-downloads list rebuilds its rows.
inline const QString kRefreshDownlodedDisplayData = QStringLiteral("RefreshDownlodedDisplayData");
