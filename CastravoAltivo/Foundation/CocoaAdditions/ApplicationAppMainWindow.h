#pragma once

class QWidget;

// Finding the application's main window. GUI thread.
namespace ApplicationAppMainWindow {

// The window the application delegate names as its main window (not owned; forgotten when it is
// destroyed). The shell sets it once it has made the main window.
void setDelegateMainWindow(QWidget* window);

// The delegate's main window when there is one, otherwise the active window; null when neither
// exists (callers then centre on the screen).
QWidget* applicationMainWindow();

} // namespace ApplicationAppMainWindow
