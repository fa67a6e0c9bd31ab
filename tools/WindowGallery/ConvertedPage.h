#pragma once

#include <QString>

// The Converted tab's list: entries with thumbnails and the count, the same list under a search
// with the hover actions on a row, and the empty list's picture.
bool renderConvertedPage(const QString& output);
