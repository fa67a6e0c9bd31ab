#pragma once

#include <QString>

// The after-tasks picker's pop-over, the scheduler button in each mode's look and the count-down
// sheet, to `output`; false when the picture cannot be written.
bool renderAfterTasksPage(const QString& output);
// The main window with a Download-list hand-off flying a disc into the Convert tab, caught
// mid-flight, to `output`.
bool renderHandOffPage(const QString& output);
