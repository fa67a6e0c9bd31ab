#pragma once

#include <QString>

// The downloading list: rows in their states, a playlist collapsed and expanded, the hover bar on
// a row and the empty list.
bool renderDownloadingPage(const QString& output);
// The download options dialog after an analysis and the delete confirmation.
bool renderDownloadDialogsPage(const QString& output);
