#pragma once

#include <QString>

// The edit window over a 10 s clip, once per tab.
bool renderEditWindowPage(const QString& output);
