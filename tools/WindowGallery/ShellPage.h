#pragma once

#include <QString>

// Renders the shell's small windows to `output`; false when the picture cannot be written.
bool renderShellPage(const QString& output);
