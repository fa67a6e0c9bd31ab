#pragma once

#include <QString>

// Pages of the control kit's tables, panels and windows; each renders to `output` and answers
// false when the picture cannot be written.

// A custom table with its header, selection, now-playing bar, a hovered row, check, token and
// operation cells and a drop highlight; an empty table with its image; plain header cells.
bool renderTablesPage(const QString& output);
// Panels with masks 1 and 15, a banner, the boxes, and the warning box with its link.
bool renderPanelsPage(const QString& output);
// An open fake menu, the bordered pop-over, a thumbnail card with its playlist marker, the music
// cover and category items with their badges.
bool renderPopupsPage(const QString& output);
