#pragma once

#include <QString>

// The device media window: the list with a selection and its status line, the embedded
// connection page, the empty list and grid, the thumbnail grid with a selection and the hover
// play mark, and the "Adding Files" window working and with a failure report.
bool renderDeviceMediaPage(const QString& output);
