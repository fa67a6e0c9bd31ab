#pragma once

#include <QString>

// Renders the main window to `output`; false when the picture cannot be written.
bool renderMainWindowPage(const QString& output);
bool renderMainWindowPage(const QString& output, const QString& language);
// The same with the tabs laid out for French.
bool renderFrenchMainWindowPage(const QString& output);
