#pragma once

#include <QString>

// The Download page's Finished tab: plain rows, a collapsed playlist, a row converting, a row whose
// file is gone, the playlist expanded, and the show-file pop-up.
bool renderDownloadedPage(const QString& output);
