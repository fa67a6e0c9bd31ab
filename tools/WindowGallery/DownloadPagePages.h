#pragma once

#include <QString>

// The Download page with its header band, body and button band, as the main window shows it.
bool renderDownloadPage(const QString& output);
// The link intake: the batch dialog (pre-filled, then refused), the paste dialog and the turbo
// explanation window mid-animation in both layouts.
bool renderLinkIntakePage(const QString& output);
