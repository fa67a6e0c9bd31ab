#pragma once

#include <QString>

// The image converter empty and with a grid in several states, its size and quality dialog, the
// attribute and preview windows, to `output`.
bool renderImageConverterPage(const QString& output);
