#pragma once

#include <QString>

// Posted (no object, no user info) on the GUI thread after each successful download-then-convert
// conversion; the main window's after-tasks scheduler observes it.
inline const QString kTimeForScheduledTask = QStringLiteral("TimeForScheduledTask");
