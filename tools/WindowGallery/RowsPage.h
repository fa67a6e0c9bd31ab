#pragma once

#include <QString>

// Renders conversion rows in their states to `output`; false when the picture cannot be written.
bool renderRowsPage(const QString& output);
