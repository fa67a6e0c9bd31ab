#pragma once

#include <QString>

// Renders media-list rows of the three lists in their states to `output`; false when the picture
// cannot be written.
bool renderMediaListPage(const QString& output);
