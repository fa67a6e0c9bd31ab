#pragma once

#include <QImage>
#include <QList>

#include <memory>

class QWidget;

// Theme hooks of windows. GUI thread only.
namespace WindowTheme {

// The application's visible top-level windows.
QList<QWidget*> windowsNeedRefreshTheme();
// Repaints every visible window at once.
void themeAllWindows();
// Refreshes one window's frame after a theme change.
void themeWindow(QWidget* window);
// An image of the window as drawn, at its size.
QImage takeScreenshot(QWidget* window);
// A frameless window over the same place showing that image, ignoring the mouse.
std::unique_ptr<QWidget> makeScreenshotWindow(QWidget* window);

} // namespace WindowTheme
